#pragma once

#include <QApplication>

#include <functional>
#include <memory>
#include <new>
#include <vector>

namespace kit {

// The application object: owns the program's windows, takes the first one created as the main
// window, and keeps an exception escaping an event handler from ending the program unasked.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int &argc, char **argv);
    ~Application() override;
    Q_DISABLE_COPY_MOVE(Application)

    static Application *instance() { return qobject_cast<Application *>(QCoreApplication::instance()); }

    // Creates a window owned by the application. 'reference' refers to the window from the moment
    // it comes into being, before its own construction runs, so the window's code can reach it.
    // The first window created becomes the main window: closing it ends the program.
    template <class Form>
    void createForm(Form *&reference);

    QWidget *mainForm() const { return m_forms.empty() ? nullptr : m_forms.front().form.get(); }

    // Destroys the windows in the reverse order of their creation and clears their references.
    // The destructor does this; tests call it to start afresh.
    void destroyForms();

    // Creates the windows with 'createForms', shows the main window and runs the event loop.
    // A failure while the windows are created ends the program with a message on standard error.
    int run(const std::function<void()> &createForms);

    bool notify(QObject *receiver, QEvent *event) override;

protected:
    // Tells the user about an exception that escaped an event handler; ends the program if the
    // user asks for it.
    virtual void handleException(const QString &message);

private:
    void adopt(QWidget *form, std::function<void()> forget);

    struct OwnedForm
    {
        std::unique_ptr<QWidget> form;
        std::function<void()> forget;
    };
    std::vector<OwnedForm> m_forms;
    bool m_handlingException = false;
};

template <class Form>
void Application::createForm(Form *&reference)
{
    // Storage first, construction second: the reference is valid while the window builds itself.
    void *storage = ::operator new(sizeof(Form));
    reference = static_cast<Form *>(storage);
    try {
        new (storage) Form();
    } catch (...) {
        reference = nullptr;
        ::operator delete(storage);
        throw;
    }
    adopt(reference, [&reference] { reference = nullptr; });
}

} // namespace kit
