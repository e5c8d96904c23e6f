/*
 * Simulates windows, processes, input and system settings in memory. The Simulation methods
 * arrange the state, the backend classes answer from it, and input, touch and window commands are
 * recorded so that they can be read back. All of this meets in one State behind a mutex that is
 * not recursive, so code that holds the lock must not call a function that takes it. Results leave
 * as copies and stay valid after the lock is released. Displays and cursor have their own state,
 * which Simulation::reset restores too.
 */
#include "win32/simulation.h"

#include "compat/win32/src/backends.h"
#include "compat/win32/src/display_backends.h"

#include <algorithm>
#include <mutex>

namespace compat::win32::sim {
namespace {

// The handle identifies the window for its whole life, while updateWindow may replace the spec.
struct SimWindow {
    HWND handle;
    WindowSpec spec;
};

// The methods of this struct do not lock. Their callers hold the mutex, except while the state is
// being created.
struct State {
    std::mutex mutex;
    std::uintptr_t nextWindow = 0x1000;
    std::vector<SimWindow> windows;
    std::vector<ProcessSpec> processes;
    DWORD currentProcess = 1;
    VersionRecord version;
    bool touchInitialize = true;
    bool touchInject = true;
    std::optional<std::string> profileFolder;
    std::vector<INPUT> inputs;
    std::vector<TouchInitialization> touchInitializations;
    std::vector<std::vector<POINTER_TOUCH_INFO>> touchInjections;
    std::vector<WindowCall> windowCalls;
    EXECUTION_STATE executionState = ES_CONTINUOUS;

    // nextWindow is left alone, so a handle from before a reset cannot match a window added later.
    // The default current process, 1, is also the one entry in the process list, so its image path
    // can be found.
    void restoreDefaults() {
        windows.clear();
        processes = {ProcessSpec{1, 0, L"simulated.exe", L"/opt/simulated/simulated.exe"}};
        currentProcess = 1;
        version = VersionRecord{10, 0, 19045};
        touchInitialize = true;
        touchInject = true;
        profileFolder = "/home/sim";
        clearRecords();
    }

    // Only what was recorded goes, along with the execution state; windows, processes and settings
    // stay.
    void clearRecords() {
        inputs.clear();
        touchInitializations.clear();
        touchInjections.clear();
        windowCalls.clear();
        executionState = ES_CONTINUOUS;
    }

    // The pointer leads into the vector, so it must be used under the same lock: adding or
    // removing a window can invalidate it.
    SimWindow* find(HWND handle) {
        auto it =
            std::find_if(windows.begin(), windows.end(), [handle](const SimWindow& w) { return w.handle == handle; });
        return it == windows.end() ? nullptr : &*it;
    }

    // If several entries share an id, the first one added wins.
    const ProcessSpec* findProcess(DWORD id) const {
        auto it = std::find_if(processes.begin(), processes.end(), [id](const ProcessSpec& p) { return p.id == id; });
        return it == processes.end() ? nullptr : &*it;
    }
};

// The state is never deleted, so late calls during program exit still find it.
State& state() {
    static State* s = [] {
        auto* created = new State;
        created->restoreDefaults();
        return created;
    }();
    return *s;
}

// This is a free function because touchFunction hands out its address. It accepts any arguments
// and records them.
BOOL simInitializeTouchInjection(UINT32 maxCount, DWORD feedbackMode) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.touchInitializations.push_back({maxCount, feedbackMode});
    return TRUE;
}

// The contacts are copied, so the caller may reuse its array. A zero count or a null pointer fails
// and leaves no record. No earlier initialisation is required.
BOOL simInjectTouchInput(UINT32 count, const POINTER_TOUCH_INFO* contacts) {
    if (count == 0 || !contacts)
        return FALSE;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.touchInjections.emplace_back(contacts, contacts + count);
    return TRUE;
}

class SimWindows : public WindowBackend {
public:
    // The handles are a copy in the order the windows were added. A window may be gone by the time
    // its handle is used, and the other methods then return their fallback.
    std::vector<HWND> topLevelWindows() override {
        std::lock_guard<std::mutex> lock(state().mutex);
        std::vector<HWND> handles;
        for (const SimWindow& w : state().windows)
            handles.push_back(w.handle);
        return handles;
    }

    // A window marked closesDuringEnumeration disappears here, which imitates one that closes in
    // the middle of a walk. The list from topLevelWindows is a copy, so removing the window does
    // not disturb the caller's loop.
    void enumerated(HWND window) override {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.windows.erase(std::remove_if(s.windows.begin(), s.windows.end(),
                                       [window](const SimWindow& w) {
                                           return w.handle == window && w.spec.closesDuringEnumeration;
                                       }),
                        s.windows.end());
    }

    // The reader ignores the spec: being called at all means the window was found.
    bool exists(HWND window) override {
        return read(
            window, [](const WindowSpec&) { return true; }, false);
    }
    DWORD processId(HWND window) override {
        return read(
            window, [](const WindowSpec& w) { return w.processId; }, DWORD{0});
    }
    bool isVisible(HWND window) override {
        return read(
            window, [](const WindowSpec& w) { return w.visible; }, false);
    }
    bool isIconic(HWND window) override {
        return read(
            window, [](const WindowSpec& w) { return w.minimized; }, false);
    }
    // The optional separates a window with an empty title from one that does not exist.
    std::optional<std::wstring> title(HWND window) override {
        return read(
            window, [](const WindowSpec& w) { return std::optional<std::wstring>(w.title); },
            std::optional<std::wstring>());
    }
    std::optional<std::wstring> className(HWND window) override {
        return read(
            window, [](const WindowSpec& w) { return std::optional<std::wstring>(w.className); },
            std::optional<std::wstring>());
    }
    HWND owner(HWND window) override {
        return read(
            window, [](const WindowSpec& w) { return w.owner; }, HWND{});
    }
    LONG exStyle(HWND window) override {
        return read(
            window, [](const WindowSpec& w) { return w.exStyle; }, LONG{0});
    }
    // The second argument has no influence; a window answers unless it is marked as hung.
    bool answers(HWND window, UINT) override {
        return read(
            window, [](const WindowSpec& w) { return !w.hung; }, false);
    }
    HICON bigIcon(HWND window) override {
        return read(
            window, [](const WindowSpec& w) { return w.bigIcon; }, HICON{});
    }
    HICON classIcon(HWND window) override {
        return read(
            window, [](const WindowSpec& w) { return w.classIcon; }, HICON{});
    }
    std::optional<RECT> rect(HWND window) override {
        return read(
            window, [](const WindowSpec& w) { return std::optional<RECT>(w.rect); }, std::optional<RECT>());
    }
    bool render(HWND window, PixelImage& target) override {
        // The spec is fetched as a copy through Simulation::window, which takes the lock itself,
        // so no lock may be held here.
        auto spec = Simulation::instance().window(window);
        if (!spec)
            return false;
        // Only the overlap is filled. A target of 100 by 50 and a window of 80 by 60 give 80 by
        // 50, and the other pixels keep their values. An empty window rectangle draws nothing and
        // still succeeds.
        const int width = std::min(target.width, static_cast<int>(spec->rect.right - spec->rect.left));
        const int height = std::min(target.height, static_cast<int>(spec->rect.bottom - spec->rect.top));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                target.at(x, y) = spec->fill;
        return true;
    }
    // The command is recorded but not carried out, so isVisible and isIconic answer as before.
    bool show(HWND window, int command) override {
        return record(window, WindowCall{WindowCall::Kind::Show, window, static_cast<DWORD>(command)});
    }
    bool flash(const FLASHWINFO& info) override {
        return record(info.hwnd,
                      WindowCall{WindowCall::Kind::Flash, info.hwnd, info.dwFlags, info.uCount, info.dwTimeout});
    }
    std::optional<bool> cloaked(HWND window) override {
        return read(
            window, [](const WindowSpec& w) { return std::optional<bool>(w.cloaked); }, std::optional<bool>());
    }

private:
    // The reader runs under the lock and must not call anything that locks again. The type of the
    // fallback fixes the return type, which is why callers write DWORD{0} or HWND{} rather than a
    // bare 0.
    template <typename Reader, typename Result>
    Result read(HWND window, Reader reader, Result fallback) {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        SimWindow* w = s.find(window);
        return w ? reader(w->spec) : fallback;
    }

    bool record(HWND window, const WindowCall& call) {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        // A call on an unknown window fails and leaves no record.
        if (!s.find(window))
            return false;
        s.windowCalls.push_back(call);
        return true;
    }
};

class SimProcesses : public ProcessBackend {
public:
    DWORD currentProcessId() override {
        std::lock_guard<std::mutex> lock(state().mutex);
        return state().currentProcess;
    }
    std::vector<ProcessRecord> processes() override {
        std::lock_guard<std::mutex> lock(state().mutex);
        std::vector<ProcessRecord> records;
        for (const ProcessSpec& p : state().processes)
            records.push_back({p.id, p.parentId, p.exeFile});
        return records;
    }
    bool exists(DWORD id) override {
        std::lock_guard<std::mutex> lock(state().mutex);
        return state().findProcess(id) != nullptr;
    }
    // An unknown id gives an empty optional, which QueryFullProcessImageNameW turns into
    // ERROR_ACCESS_DENIED.
    std::optional<std::wstring> imagePath(DWORD id) override {
        std::lock_guard<std::mutex> lock(state().mutex);
        const ProcessSpec* p = state().findProcess(id);
        if (!p)
            return std::nullopt;
        return p->imagePath;
    }
};

class SimInput : public InputBackend {
public:
    bool sendMouse(const MOUSEINPUT& mouse) override {
        // Zeroing first gives the fields outside the chosen union member defined values.
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi = mouse;
        return record(input);
    }
    bool sendKeyboard(const KEYBDINPUT& keyboard) override {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki = keyboard;
        return record(input);
    }
    // Each function can be switched off separately, so a caller can be tested with only one of the
    // two present.
    FARPROC touchFunction(const std::string& name) override {
        std::lock_guard<std::mutex> lock(state().mutex);
        if (name == "InitializeTouchInjection" && state().touchInitialize)
            return reinterpret_cast<FARPROC>(&simInitializeTouchInjection);
        if (name == "InjectTouchInput" && state().touchInject)
            return reinterpret_cast<FARPROC>(&simInjectTouchInput);
        return nullptr;
    }

private:
    bool record(const INPUT& input) {
        std::lock_guard<std::mutex> lock(state().mutex);
        state().inputs.push_back(input);
        return true;
    }
};

class SimSystem : public SystemBackend {
public:
    VersionRecord version() override {
        std::lock_guard<std::mutex> lock(state().mutex);
        return state().version;
    }
    std::optional<std::string> profileFolder() override {
        std::lock_guard<std::mutex> lock(state().mutex);
        return state().profileFolder;
    }
    // The answer is the state before the call. After ES_CONTINUOUS | ES_SYSTEM_REQUIRED, a call
    // with ES_DISPLAY_REQUIRED alone returns that pair and leaves it in force.
    EXECUTION_STATE setExecutionState(EXECUTION_STATE flags) override {
        std::lock_guard<std::mutex> lock(state().mutex);
        const EXECUTION_STATE previous = state().executionState;
        // Only a continuous request changes the lasting state; a one-off one just answers.
        if ((flags & ES_CONTINUOUS) != 0)
            state().executionState = flags;
        return previous;
    }
};

}  // namespace

// The backend objects hold no data of their own, so every caller sees the same State through them.
WindowBackend& windows() {
    static SimWindows backend;
    return backend;
}

ProcessBackend& processes() {
    static SimProcesses backend;
    return backend;
}

InputBackend& input() {
    static SimInput backend;
    return backend;
}

SystemBackend& system() {
    static SimSystem backend;
    return backend;
}

Simulation& Simulation::instance() {
    static Simulation simulation;
    return simulation;
}

// The inner block releases this mutex before resetDisplays takes the other one, so the two are not
// held together.
void Simulation::reset() {
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        state().restoreDefaults();
    }
    resetDisplays();
}

HWND Simulation::addWindow(const WindowSpec& spec) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The step comes first, so the first window gets 0x1010 and the next 0x1020, and no handle is
    // null.
    s.nextWindow += 0x10;
    HWND handle = reinterpret_cast<HWND>(s.nextWindow);
    s.windows.push_back({handle, spec});
    return handle;
}

// An unknown handle is ignored. Calls already recorded for the window are kept.
void Simulation::removeWindow(HWND window) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.windows.erase(
        std::remove_if(s.windows.begin(), s.windows.end(), [window](const SimWindow& w) { return w.handle == window; }),
        s.windows.end());
}

// The whole spec is replaced. To change one field, read the spec with window(), alter it and pass
// it back; an unknown handle does nothing.
void Simulation::updateWindow(HWND window, const WindowSpec& spec) {
    std::lock_guard<std::mutex> lock(state().mutex);
    if (SimWindow* w = state().find(window))
        w->spec = spec;
}

std::optional<WindowSpec> Simulation::window(HWND window) const {
    std::lock_guard<std::mutex> lock(state().mutex);
    SimWindow* w = state().find(window);
    if (!w)
        return std::nullopt;
    return w->spec;
}

// Ids are not checked for duplicates: processes() lists both entries, but lookups by id find the
// first.
void Simulation::addProcess(const ProcessSpec& spec) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().processes.push_back(spec);
}

// Every entry with this id goes. The current process id stays the same even if it was the one
// removed.
void Simulation::removeProcess(DWORD id) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.processes.erase(
        std::remove_if(s.processes.begin(), s.processes.end(), [id](const ProcessSpec& p) { return p.id == id; }),
        s.processes.end());
}

// The id need not be in the process list, but imagePath finds nothing for it until it is added.
void Simulation::setCurrentProcessId(DWORD id) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().currentProcess = id;
}

void Simulation::setVersion(DWORD major, DWORD minor, DWORD build) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().version = VersionRecord{major, minor, build};
}

// The switches act on later lookups only; a function pointer already obtained keeps working.
void Simulation::setTouchInjectionAvailable(bool initialize, bool inject) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().touchInitialize = initialize;
    state().touchInject = inject;
}

// An empty optional makes profileFolder report that there is none.
void Simulation::setProfileFolder(std::optional<std::string> folder) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().profileFolder = std::move(folder);
}

// Mouse and keyboard inputs share one list, so their order relative to each other is preserved.
std::vector<INPUT> Simulation::sentInputs() const {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().inputs;
}

std::vector<TouchInitialization> Simulation::touchInitializations() const {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().touchInitializations;
}

std::vector<std::vector<POINTER_TOUCH_INFO>> Simulation::touchInjections() const {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().touchInjections;
}

// Show and flash calls appear together in the order they were made.
std::vector<WindowCall> Simulation::windowCalls() const {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().windowCalls;
}

EXECUTION_STATE Simulation::executionState() const {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().executionState;
}

// The lock is taken here because the method of State that does the work expects it to be held.
void Simulation::clearRecords() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().clearRecords();
}

}  // namespace compat::win32::sim
