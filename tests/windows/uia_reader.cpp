// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// Reads the calendar through UI Automation, the interface Windows screen readers (Narrator, NVDA,
// JAWS) read a program through, from a process of its own, as they do. It starts the program,
// reads its main window, moves through the days with the keyboard (Home, then Down 30 times, sent
// with SendInput), Tabs to "?" and opens the About dialog with Space, Tabs through the dialog, and
// writes down what it found, one fact a line. It judges nothing: tests/e2e/windows_uia.py compares
// the lines with the tests' expected facts.
//
//   uia_reader.exe PROGRAM OUTPUT
//
// Each line of OUTPUT (UTF-8) is a kind and its fields, separated by tabs; a tab, a line break or
// a backslash inside a field is written \t, \n, \r or \\:
//   window   REVIEW  control type  name  automation id  framework id
//   element  REVIEW  depth  control type  name  automation id  description
//   key      what was pressed
//   focus    control type  name  automation id  description  value  the parent's automation id
//   refocus  the title of the window that had taken the keyboard focus from the one being read,
//            which the reader gave it back to before its next key
//   note     what went wrong
//   exit     the program's exit status
//   end      0, or 1 where the reader could not go on
// REVIEW names a review of a window: "main" when the program has started, "main-end" with the last
// day chosen (a review finds only the rows in view, as on Windows), "about" when the About dialog
// has opened; its elements are listed depth first, as a screen reader's review finds them. Each
// focus-changed event is listed as it arrives, after the key that caused it.
//
// Wine 10's UI Automation client is incomplete; each place that works round it says which stub or
// crash, so that it can go with a Wine that has them.

#include <initguid.h>

#include <windows.h>

#include <ole2.h>
#include <uiautomation.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::chrono_literals;

// An owned COM pointer, released with its owner.
template <typename T>
class Com
{
public:
    Com() = default;
    explicit Com(T *p)
        : m_p(p)
    {
    }
    Com(const Com &other)
        : m_p(other.m_p)
    {
        if (m_p)
            m_p->AddRef();
    }
    Com &operator=(Com other)
    {
        std::swap(m_p, other.m_p);
        return *this;
    }
    ~Com()
    {
        if (m_p)
            m_p->Release();
    }
    T *get() const { return m_p; }
    T *operator->() const { return m_p; }
    T **out()
    {
        *this = Com();
        return &m_p;
    }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T *m_p = nullptr;
};

std::string utf8(std::wstring_view text)
{
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), result.data(), size, nullptr, nullptr);
    return result;
}

std::string escaped(std::string_view field)
{
    std::string result;
    for (char c : field) {
        switch (c) {
        case '\\':
            result += "\\\\";
            break;
        case '\t':
            result += "\\t";
            break;
        case '\n':
            result += "\\n";
            break;
        case '\r':
            result += "\\r";
            break;
        default:
            result += c;
        }
    }
    return result;
}

// The output file; every line is flushed as it is written, so that a run cut short by its time
// limit still shows how far it came.
class Output
{
public:
    explicit Output(const wchar_t *path)
        : m_file(_wfopen(path, L"wb"))
    {
    }
    ~Output()
    {
        if (m_file)
            fclose(m_file);
    }
    Output(const Output &) = delete;
    Output &operator=(const Output &) = delete;
    explicit operator bool() const { return m_file != nullptr; }

    void line(std::initializer_list<std::string_view> fields)
    {
        std::lock_guard lock(m_mutex);
        std::string text;
        for (std::string_view field : fields)
            text += (text.empty() ? "" : "\t") + escaped(field);
        text += '\n';
        fwrite(text.data(), 1, text.size(), m_file);
        fflush(m_file);
    }

private:
    FILE *m_file;
    std::mutex m_mutex;
};

std::string hresult(HRESULT hr)
{
    char text[16];
    snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(hr));
    return text;
}

// A property of an element as text ("" where it has none). Wine 10: GetCurrentPropertyValue is a
// stub that returns E_NOTIMPL; the Ex form reads the property.
std::string text(IUIAutomationElement *element, PROPERTYID property)
{
    VARIANT value;
    VariantInit(&value);
    const HRESULT hr = element->GetCurrentPropertyValueEx(property, FALSE, &value);
    std::string result;
    if (FAILED(hr))
        result = "<" + hresult(hr) + ">";
    else if (value.vt == VT_BSTR && value.bstrVal)
        result = utf8(std::wstring_view(value.bstrVal, SysStringLen(value.bstrVal)));
    VariantClear(&value);
    return result;
}

int number(IUIAutomationElement *element, PROPERTYID property)
{
    VARIANT value;
    VariantInit(&value);
    int result = 0;
    if (SUCCEEDED(element->GetCurrentPropertyValueEx(property, FALSE, &value)) && value.vt == VT_I4)
        result = value.lVal;
    VariantClear(&value);
    return result;
}

std::string controlType(IUIAutomationElement *element)
{
    switch (const int id = number(element, UIA_ControlTypePropertyId)) {
    case UIA_ButtonControlTypeId:
        return "Button";
    case UIA_CheckBoxControlTypeId:
        return "CheckBox";
    case UIA_DocumentControlTypeId:
        return "Document";
    case UIA_EditControlTypeId:
        return "Edit";
    case UIA_GroupControlTypeId:
        return "Group";
    case UIA_HyperlinkControlTypeId:
        return "Hyperlink";
    case UIA_ListControlTypeId:
        return "List";
    case UIA_ListItemControlTypeId:
        return "ListItem";
    case UIA_PaneControlTypeId:
        return "Pane";
    case UIA_ScrollBarControlTypeId:
        return "ScrollBar";
    case UIA_TextControlTypeId:
        return "Text";
    case UIA_WindowControlTypeId:
        return "Window";
    default:
        return std::to_string(id);
    }
}

// What a screen reader says of a focused text box beyond its name: its text. Wine 10: the Value
// property gives E_NOTIMPL, as do the LegacyIAccessible ones, and the Text pattern cannot be had
// (patterns are stubs, see run()); the line shows what came back, for a later Wine.
std::string value(IUIAutomationElement *element)
{
    return text(element, UIA_ValueValuePropertyId);
}

// Wine 10: GetRuntimeId is a stub (E_NOTIMPL), so an element cannot be told by its runtime id: a
// focused element is told by its parent, found with a walker on the true condition (see review()).
std::string parentId(IUIAutomation *automation, IUIAutomationElement *element)
{
    Com<IUIAutomationCondition> all;
    Com<IUIAutomationTreeWalker> walker;
    Com<IUIAutomationElement> parent;
    if (FAILED(automation->CreateTrueCondition(all.out()))
        || FAILED(automation->CreateTreeWalker(all.get(), walker.out()))
        || FAILED(walker->GetParentElement(element, parent.out())) || !parent)
        return {};
    return text(parent.get(), UIA_AutomationIdPropertyId);
}

struct Heard
{
    std::string type, name, automationId, description, value, parent;
};

// Collects the focus-changed events as they arrive, on UI Automation's own thread.
class FocusListener : public IUIAutomationFocusChangedEventHandler
{
public:
    FocusListener(IUIAutomation *automation, Output &output)
        : m_automation(automation)
        , m_output(output)
    {
    }
    virtual ~FocusListener() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **object) override
    {
        if (riid == IID_IUnknown || riid == IID_IUIAutomationFocusChangedEventHandler) {
            *object = static_cast<IUIAutomationFocusChangedEventHandler *>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Owned by main(), which outlives every use UI Automation makes of it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE HandleFocusChangedEvent(IUIAutomationElement *sender) override
    {
        Heard heard{controlType(sender),
                    text(sender, UIA_NamePropertyId),
                    text(sender, UIA_AutomationIdPropertyId),
                    text(sender, UIA_FullDescriptionPropertyId),
                    value(sender),
                    parentId(m_automation, sender)};
        m_output.line(
            {"focus", heard.type, heard.name, heard.automationId, heard.description, heard.value, heard.parent});
        {
            std::lock_guard lock(m_mutex);
            m_types.push_back(std::move(heard.type));
        }
        m_arrived.notify_all();
        return S_OK;
    }

    std::size_t count()
    {
        std::lock_guard lock(m_mutex);
        return m_types.size();
    }

    // Waits until an event after the first 'since' is on an element of this control type ("" for
    // any); returns whether one came within 'limit'.
    bool waitFor(std::size_t since, std::string_view type, std::chrono::milliseconds limit)
    {
        std::unique_lock lock(m_mutex);
        return m_arrived.wait_for(lock, limit, [&] {
            for (std::size_t i = since; i < m_types.size(); ++i) {
                if (type.empty() || m_types[i] == type)
                    return true;
            }
            return false;
        });
    }

private:
    IUIAutomation *m_automation;
    Output &m_output;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<std::string> m_types; // of the elements focused, in order
};

void press(WORD key, std::string_view name, Output &output)
{
    output.line({"key", name});
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = inputs[1].ki.wVk = key;
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, inputs, sizeof(INPUT));
}

struct Search
{
    DWORD process;
    HWND other;
    HWND found = nullptr;
};

BOOL CALLBACK visitWindow(HWND window, LPARAM parameter)
{
    auto *search = reinterpret_cast<Search *>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search->process && window != search->other && IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// A visible top-level window of the program other than 'other', once there is one.
HWND waitForWindow(DWORD process, HWND other, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        Search search{process, other};
        EnumWindows(visitWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found || std::chrono::steady_clock::now() >= deadline)
            return search.found;
        Sleep(100);
    }
}

// Lists a window's elements as a screen reader's review finds them. Wine 10: the Raw, Control and
// Content view walkers are stubs, and so are conditions on number properties such as ControlType;
// a walker on the true condition works, and the control types are read element by element.
void review(IUIAutomation *automation, IUIAutomationElement *window, std::string_view tag, Output &output)
{
    Com<IUIAutomationCondition> all;
    Com<IUIAutomationTreeWalker> walker;
    if (FAILED(automation->CreateTrueCondition(all.out()))
        || FAILED(automation->CreateTreeWalker(all.get(), walker.out()))) {
        output.line({"note", "no tree walker on the true condition"});
        return;
    }
    struct Visit
    {
        Com<IUIAutomationElement> element;
        int depth;
    };
    std::vector<Visit> pending;
    window->AddRef();
    pending.push_back({Com<IUIAutomationElement>(window), 0});
    while (!pending.empty()) {
        Visit visit = pending.back();
        pending.pop_back();
        IUIAutomationElement *element = visit.element.get();
        output.line({"element", tag, std::to_string(visit.depth), controlType(element),
                     text(element, UIA_NamePropertyId), text(element, UIA_AutomationIdPropertyId),
                     text(element, UIA_FullDescriptionPropertyId)});
        // Children in order: pushed last to first.
        std::vector<Com<IUIAutomationElement>> children;
        Com<IUIAutomationElement> child;
        walker->GetFirstChildElement(element, child.out());
        while (child) {
            children.push_back(child);
            Com<IUIAutomationElement> next;
            walker->GetNextSiblingElement(child.get(), next.out());
            child = next;
        }
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back({*it, visit.depth + 1});
    }
}

void reviewWindow(IUIAutomation *automation, HWND handle, std::string_view tag, Output &output)
{
    Com<IUIAutomationElement> window;
    automation->ElementFromHandle(handle, window.out());
    if (!window) {
        output.line({"note", "ElementFromHandle gave no element for the window of review " + std::string(tag)});
        return;
    }
    output.line({"window", tag, controlType(window.get()), text(window.get(), UIA_NamePropertyId),
                 text(window.get(), UIA_AutomationIdPropertyId), text(window.get(), UIA_FrameworkIdPropertyId)});
    review(automation, window.get(), tag, output);
}

// Presses a key and waits for the focus to move onto an element of this control type ("" for any).
// Wine 10 gives the keyboard focus to a window that is not shown: Qt 6.8's Windows styles make
// their theme helper window a top-level one when they first draw a chosen row, and the keys after
// that reach no window of the program until the user clicks it again. Windows does not do that.
// The reader clicks the window as the user would, at the top left of its client area (a heading,
// which takes no focus itself), and says so.
void keepFocus(FocusListener &listener, HWND window, Output &output)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) || !info.hwndFocus
        || info.hwndFocus == window || IsChild(window, info.hwndFocus))
        return;
    wchar_t title[256] = L"";
    GetWindowTextW(info.hwndFocus, title, 256);
    output.line({"refocus", utf8(title)});
    const std::size_t since = listener.count();
    POINT point{8, 8};
    ClientToScreen(window, &point);
    INPUT inputs[3] = {};
    for (INPUT &input : inputs)
        input.type = INPUT_MOUSE;
    inputs[0].mi.dx = LONG(point.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1));
    inputs[0].mi.dy = LONG(point.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1));
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(3, inputs, sizeof(INPUT));
    // Under Wine 10 the window is back once the focus event of the window itself has come, after
    // those of its focused element; a key sent before then is lost.
    if (!listener.waitFor(since, "Window", 5s))
        output.line({"note", "no focus event of the program's window within 5 s of a click on it"});
}

bool pressAndHear(FocusListener &listener, HWND window, WORD key, std::string_view name, std::string_view type,
                  Output &output)
{
    keepFocus(listener, window, output);
    const std::size_t since = listener.count();
    press(key, name, output);
    if (listener.waitFor(since, type, 5s))
        return true;
    output.line({"note", std::string("no focus event within 5 s of ") + std::string(name)});
    return false;
}

int run(const wchar_t *program, Output &output)
{
    Com<IUIAutomation> automation;
    HRESULT hr = CoCreateInstance(CLSID_CUIAutomation, nullptr, CLSCTX_INPROC_SERVER, IID_IUIAutomation,
                                  reinterpret_cast<void **>(automation.out()));
    if (FAILED(hr)) {
        output.line({"note", "CoCreateInstance(CUIAutomation) failed: " + hresult(hr)});
        return 1;
    }

    // Listening before the program starts, so that no event at its start is missed. Wine 10:
    // GetFocusedElement and UiaNodeFromFocus return the desktop, so the focus is only known from
    // these events.
    FocusListener listener(automation.get(), output);
    hr = automation->AddFocusChangedEventHandler(nullptr, &listener);
    if (FAILED(hr)) {
        output.line({"note", "AddFocusChangedEventHandler failed: " + hresult(hr)});
        return 1;
    }

    std::wstring commandLine = L"\"" + std::wstring(program) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started)) {
        output.line({"note", "could not start the program: error " + std::to_string(GetLastError())});
        automation->RemoveAllEventHandlers();
        return 1;
    }
    CloseHandle(started.hThread);

    int status = 0;
    if (HWND main = waitForWindow(started.dwProcessId, nullptr, 60s)) {
        reviewWindow(automation.get(), main, "main", output);
        // Wine 10: patterns (GetCurrentPattern, UiaGetPatternProvider) and UiaSetFocus are stubs,
        // and the last two crash the client, so the program is driven with keys, as its user would.
        SetForegroundWindow(main);
        pressAndHear(listener, main, VK_HOME, "Home", "ListItem", output);
        for (int i = 1; i <= 30; ++i)
            pressAndHear(listener, main, VK_DOWN, "Down " + std::to_string(i), "ListItem", output);
        reviewWindow(automation.get(), main, "main-end", output);
        pressAndHear(listener, main, VK_TAB, "Tab", "", output);
        pressAndHear(listener, main, VK_SPACE, "Space", "Button", output);
        if (HWND about = waitForWindow(started.dwProcessId, main, 10s)) {
            reviewWindow(automation.get(), about, "about", output);
            for (int i = 1; i <= 3; ++i)
                pressAndHear(listener, about, VK_TAB, "Tab in the About dialog " + std::to_string(i), "", output);
            pressAndHear(listener, about, VK_SPACE, "Space in the About dialog", "", output);
        } else {
            output.line({"note", "no About dialog within 10 s of Space"});
        }
    } else {
        output.line({"note", "no window of the program within 60 s of its start"});
    }
    // No event is wanted from the program's end.
    automation->RemoveAllEventHandlers();
    if (HWND main = waitForWindow(started.dwProcessId, nullptr, 0s))
        PostMessageW(main, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(started.hProcess, 10000) != WAIT_OBJECT_0) {
        output.line({"note", "the program did not end within 10 s of being closed"});
        TerminateProcess(started.hProcess, 1);
        status = 1;
    } else {
        DWORD code = 0;
        GetExitCodeProcess(started.hProcess, &code);
        output.line({"exit", std::to_string(code)});
    }
    CloseHandle(started.hProcess);
    return status;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc != 3) {
        fputs("usage: uia_reader.exe PROGRAM OUTPUT\n", stderr);
        return 2;
    }
    Output output(argv[2]);
    if (!output)
        return 2;
    // Event handlers are called on UI Automation's threads: the multithreaded apartment lets them
    // and this thread share the elements.
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    const int status = run(argv[1], output);
    output.line({"end", std::to_string(status)});
    CoUninitialize();
    return status;
}
