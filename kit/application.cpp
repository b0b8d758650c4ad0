/*
 * Carries the program from creating its windows to its exit code, and turns an exception thrown by
 * an event handler into a question to the user. run() calls createForms, through which
 * createForm() hands windows to adopt(), then shows the first one and enters the event loop. From
 * then on events pass through notify(), which gives the text of whatever a handler throws to
 * handleException(). m_forms both owns the windows and, by its order, decides which is the main
 * one.
 */
#include "kit/application.h"

#include "kit/accessibility.h"
#include "kit/form.h"

#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <exception>

namespace kit {

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    installAccessibleRoles();
}

Application::~Application()
{
    // The windows go while the application object still exists.
    destroyForms();
}

void Application::destroyForms()
{
    while (!m_forms.empty()) {
        // Taken off the list before it is destroyed, so mainForm() cannot return a half-destroyed
        // window. The reference is cleared last, so the window's destructor can still use it.
        OwnedForm owned = std::move(m_forms.back());
        m_forms.pop_back();
        owned.form.reset();
        owned.forget();
    }
}

void Application::adopt(QWidget *form, std::function<void()> forget)
{
    // Only the main window ends the program when it is closed.
    form->setAttribute(Qt::WA_QuitOnClose, m_forms.empty());
    // Comes after the attribute is set, since m_forms is empty only for the first window.
    m_forms.push_back({std::unique_ptr<QWidget>(form), std::move(forget)});
}

int Application::run(const std::function<void()> &createForms)
{
    try {
        createForms();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s: cannot create a window: %s\n", qPrintable(applicationName()), error.what());
        return EXIT_FAILURE;
    } catch (...) {
        std::fprintf(stderr, "%s: cannot create a window\n", qPrintable(applicationName()));
        return EXIT_FAILURE;
    }
    QWidget *main = mainForm();
    if (!main) {
        std::fprintf(stderr, "%s: no window was created\n", qPrintable(applicationName()));
        return EXIT_FAILURE;
    }
    main->show();
    keepOnScreen(main);
    main->raise();
    main->activateWindow();
    return exec();
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        handleException(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        handleException(QStringLiteral("Неизвестная ошибка."));
    }
    return false;
}

void Application::handleException(const QString &message)
{
    // A failure inside the message box itself must not stack up boxes without end.
    if (m_handlingException) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(applicationName()), qPrintable(message));
        return;
    }
    // box.exec() runs an event loop of its own, so a handler that throws meanwhile leads back here
    // through notify().
    m_handlingException = true;
    QMessageBox box(QMessageBox::Critical, applicationDisplayName(), message, QMessageBox::NoButton,
                    activeWindow());
    box.setInformativeText(QStringLiteral("Можно продолжить работу или завершить программу."));
    QPushButton *keepGoing = box.addButton(QStringLiteral("Продолжить"), QMessageBox::AcceptRole);
    QPushButton *quitButton = box.addButton(QStringLiteral("Завершить программу"), QMessageBox::DestructiveRole);
    box.setDefaultButton(keepGoing);
    box.setEscapeButton(keepGoing);
    box.exec();
    m_handlingException = false;
    // This exit() is QCoreApplication's: it makes the event loop return, and run() then returns
    // EXIT_FAILURE.
    if (box.clickedButton() == quitButton)
        exit(EXIT_FAILURE);
}

} // namespace kit
