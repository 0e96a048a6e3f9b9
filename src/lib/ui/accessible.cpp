/*
 * Answers screen readers that ask a window for its client object. When WM_GETOBJECT asks for
 * OBJID_CLIENT, AnswerClientObject builds a COM IAccessible and hands it out through
 * LresultFromObject. The object stores only the window handle. For each question about the window
 * itself it calls Describe again, which reads the description from the library window or, for a
 * system window, from its parent's InnerAccessibleInfo. Questions about children, position and
 * navigation go to the system's standard object. AnswerThroughParent subclasses system windows
 * with AnsweringProc so that they answer too.
 */
#include "lib/ui/accessible.h"

#include <atomic>
#include <cwctype>
#include <optional>

#include "lib/ui/window.h"

namespace kwz {

namespace {

using LresultFromObjectFn = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
using CreateStdAccessibleObjectFn = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);

// The accessibility library is not one that Windows always loads from the
// system folder: it is loaded from there when first asked for, so that it
// never appears in the import table and no copy beside the program is used.
struct TOleAcc {
    // Either pointer stays null when the library or its export is missing, and callers test them
    // before use.
    LresultFromObjectFn LresultFromObject = nullptr;
    CreateStdAccessibleObjectFn CreateStdAccessibleObject = nullptr;
};

const TOleAcc& OleAcc() {
    // The function-local static is initialised once, on the first call. The module is never freed,
    // so the pointers stay valid for the life of the process.
    static const TOleAcc functions = [] {
        TOleAcc result;
        HMODULE module = LoadLibraryExW(L"oleacc.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (module == nullptr) return result;
        result.LresultFromObject =
            reinterpret_cast<LresultFromObjectFn>(reinterpret_cast<void*>(GetProcAddress(module, "LresultFromObject")));
        result.CreateStdAccessibleObject = reinterpret_cast<CreateStdAccessibleObjectFn>(
            reinterpret_cast<void*>(GetProcAddress(module, "CreateStdAccessibleObject")));
        return result;
    }();
    return functions;
}

// The object is handed out through COM, which needs the thread's apartment;
// a window's thread joins one when it first answers (and stays in it).
void EnsureComOnThread() {
    // thread_local makes the call happen once per thread. A failure is ignored, and a successful
    // call is never undone.
    thread_local const bool initialised = SUCCEEDED(CoInitialize(nullptr));
    (void)initialised;
}

// Describes a window: a library window itself, or a system window inside one.
std::optional<TKWZAccessibleInfo> Describe(HWND window) {
    // A handle that no longer names a window yields nothing, which the callers report as
    // RPC_E_DISCONNECTED.
    if (!IsWindow(window)) return std::nullopt;
    if (const TKWZWindow* own = TKWZWindow::FromHandle(window)) return own->AccessibleInfo();
    // Only a direct child of a library window can be described, and only when that parent
    // recognises it.
    if (const TKWZWindow* owner = TKWZWindow::FromHandle(GetParent(window))) {
        TKWZAccessibleInfo info;
        if (owner->InnerAccessibleInfo(window, info)) return info;
    }
    return std::nullopt;
}

// The state bits that the window shows by itself.
long WindowState(HWND window) {
    long state = 0;
    if (!IsWindowVisible(window)) state |= STATE_SYSTEM_INVISIBLE;
    // A disabled window is marked UNAVAILABLE; FOCUSABLE is given only to an enabled window with
    // WS_TABSTOP.
    if (!IsWindowEnabled(window)) {
        state |= STATE_SYSTEM_UNAVAILABLE;
    } else if (GetWindowLongPtrW(window, GWL_STYLE) & WS_TABSTOP) {
        state |= STATE_SYSTEM_FOCUSABLE;
    }
    if (GetFocus() == window) state |= STATE_SYSTEM_FOCUSED;
    return state;
}

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

HRESULT ReturnText(const std::wstring& text, BSTR* result) {
    if (result == nullptr) return E_INVALIDARG;
    *result = nullptr;
    // Empty text answers S_FALSE with a null string, so no empty BSTR is allocated.
    if (text.empty()) return S_FALSE;
    *result = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    // A failed allocation gives E_OUTOFMEMORY; on success the caller owns the BSTR and frees it.
    return *result ? S_OK : E_OUTOFMEMORY;
}

// A window's client area for screen readers. It holds only the window's
// handle: a reader may keep the object after the window is gone, and then
// every question fails as disconnected. The tree around the window comes
// from the system's standard object for it.
class TAccessibleObject final : public IAccessible, public IOleWindow {
public:
    TAccessibleObject(HWND window, IAccessible* standard) : window_(window), standard_(standard) {}
    TAccessibleObject(const TAccessibleObject&) = delete;
    TAccessibleObject& operator=(const TAccessibleObject&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (object == nullptr) return E_POINTER;
        // IUnknown and IDispatch both resolve to the IAccessible base, so every query for IUnknown
        // returns the same pointer, as COM identity requires.
        if (id == IID_IUnknown || id == IID_IDispatch || id == __uuidof(IAccessible)) {
            *object = static_cast<IAccessible*>(this);
        } else if (id == IID_IOleWindow) {
            *object = static_cast<IOleWindow*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        // Each successful query adds a reference that the caller must release.
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    // The counter is atomic, so AddRef and Release made at the same time each see their own count.
    // At zero the object deletes itself, which is why the destructor is private.
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    // IDispatch: screen readers call the interface directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    // IOleWindow
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
        if (window == nullptr) return E_POINTER;
        *window = window_;
        // The stored handle is written out even when the window is gone, but the call then returns
        // E_FAIL.
        return IsWindow(window_) ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IAccessible: what the window says about itself.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        // Child ids go to the standard object, and without one they are invalid. Each property is
        // read afresh through Describe, so a change to the window shows at once and a vanished
        // window answers RPC_E_DISCONNECTED.
        if (!IsSelf(child)) return Standard() ? standard_->get_accName(child, name) : E_INVALIDARG;
        const auto info = Describe(window_);
        return info ? ReturnText(info->Name, name) : Gone(name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        if (!IsSelf(child)) return Standard() ? standard_->get_accValue(child, value) : E_INVALIDARG;
        const auto info = Describe(window_);
        return info ? ReturnText(info->Value, value) : Gone(value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        if (!IsSelf(child)) return Standard() ? standard_->get_accDescription(child, description) : E_INVALIDARG;
        const auto info = Describe(window_);
        return info ? ReturnText(info->Description, description) : Gone(description);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (!IsSelf(child)) return Standard() ? standard_->get_accRole(child, role) : E_INVALIDARG;
        // VariantInit leaves the VARIANT empty on every failing path that follows.
        if (role == nullptr) return E_INVALIDARG;
        VariantInit(role);
        const auto info = Describe(window_);
        if (!info) return RPC_E_DISCONNECTED;
        role->vt = VT_I4;
        role->lVal = info->Role;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (!IsSelf(child)) return Standard() ? standard_->get_accState(child, state) : E_INVALIDARG;
        if (state == nullptr) return E_INVALIDARG;
        VariantInit(state);
        const auto info = Describe(window_);
        if (!info) return RPC_E_DISCONNECTED;
        state->vt = VT_I4;
        // The window's own state bits are added to the description's bits at each call, so
        // visibility, availability and focus reflect the moment of the question.
        state->lVal = info->State | WindowState(window_);
        return S_OK;
    }
    // Help is never offered: S_FALSE with a null string, whatever the child.
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override { return ReturnText(std::wstring(), help); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* helpFile, VARIANT, long* topic) override {
        if (helpFile) *helpFile = nullptr;
        if (topic) *topic = 0;
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        if (!IsSelf(child)) return Standard() ? standard_->get_accKeyboardShortcut(child, shortcut) : E_INVALIDARG;
        const auto info = Describe(window_);
        return info ? ReturnText(info->KeyboardShortcut, shortcut) : Gone(shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        if (!IsSelf(child)) return Standard() ? standard_->get_accDefaultAction(child, action) : E_INVALIDARG;
        const auto info = Describe(window_);
        return info ? ReturnText(info->DefaultAction, action) : Gone(action);
    }
    // Posted, as a click by the mouse would arrive: the action may open a
    // dialog, and the reader that asked must not wait for it to close.
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        if (!IsSelf(child)) return Standard() ? standard_->accDoDefaultAction(child) : E_INVALIDARG;
        const auto info = Describe(window_);
        if (!info) return RPC_E_DISCONNECTED;
        // A window without a default action cannot be acted on, and a disabled one fails before
        // any click is posted.
        if (info->DefaultAction.empty()) return DISP_E_MEMBERNOTFOUND;
        if (!IsWindowEnabled(window_)) return E_FAIL;
        // Success means only that BM_CLICK was queued, not that the action ran.
        return PostMessageW(window_, BM_CLICK, 0, 0) ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

    // IAccessible: the tree around the window, from the system.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (parent) *parent = nullptr;
        // The out pointer is cleared first, so that without a standard object the caller sees no
        // parent along with S_FALSE.
        return Standard() ? standard_->get_accParent(parent) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        if (count == nullptr) return E_POINTER;
        *count = 0;
        return Standard() ? standard_->get_accChildCount(count) : S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** result) override {
        if (result) *result = nullptr;
        return Standard() ? standard_->get_accChild(child, result) : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        return Standard() ? standard_->get_accFocus(focus) : DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        return Standard() ? standard_->get_accSelection(selection) : DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        return Standard() ? standard_->accSelect(flags, child) : DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
        return Standard() ? standard_->accLocation(left, top, width, height, child) : DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        return Standard() ? standard_->accNavigate(direction, start, end) : DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override {
        return Standard() ? standard_->accHitTest(left, top, child) : DISP_E_MEMBERNOTFOUND;
    }

private:
    ~TAccessibleObject() {
        // Gives back the reference that CreateStdAccessibleObject returned.
        if (standard_) standard_->Release();
    }
    bool Standard() const { return standard_ != nullptr; }
    static HRESULT Gone(BSTR* text) {
        if (text) *text = nullptr;
        return RPC_E_DISCONNECTED;
    }

    HWND window_;
    IAccessible* standard_;  // owned; may be null
    // Starts at 1 for the creator; AnswerClientObject gives that reference back once the object
    // has been handed out.
    std::atomic<ULONG> references_{1};
};

// The name of the window property that holds a subclassed window's previous window procedure.
const wchar_t kOriginalProc[] = L"KWZ.AccessibleProc";

LRESULT CALLBACK AnsweringProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto original = reinterpret_cast<WNDPROC>(GetPropW(window, kOriginalProc));
    // With no stored procedure to forward to, the message gets default handling.
    if (original == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // On the last message, the original procedure is put back and the property removed before
        // forwarding, so nothing of the subclass outlives the window.
        RemovePropW(window, kOriginalProc);
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
    } else if (message == WM_GETOBJECT && AsksForClientObject(lParam)) {
        // Zero means no object was made, and the message then goes to the original procedure as
        // usual.
        if (const LRESULT object = AnswerClientObject(window, wParam)) return object;
    }
    return CallWindowProcW(original, window, message, wParam, lParam);
}

}  // namespace

void AnswerThroughParent(HWND inner) {
    // The original is stored before the procedure is replaced, so the very first message
    // AnsweringProc receives can already be forwarded.
    SetPropW(inner, kOriginalProc, reinterpret_cast<HANDLE>(GetWindowLongPtrW(inner, GWLP_WNDPROC)));
    SetWindowLongPtrW(inner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AnsweringProc));
}

std::wstring StripMnemonic(const std::wstring& text) {
    std::wstring result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // "&x" yields x and "&&" yields a single "&", so "Save &As" becomes "Save As"; a trailing
        // lone "&" is dropped.
        if (text[i] == L'&' && i + 1 < text.size()) ++i;
        else if (text[i] == L'&') continue;
        result += text[i];
    }
    return result;
}

std::wstring MnemonicShortcut(const std::wstring& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != L'&') continue;
        // The first "&" that is followed by something other than "&" marks the key: "Fish &&
        // &Chips" gives "Alt+C".
        if (text[i + 1] != L'&') return std::wstring(L"Alt+") + static_cast<wchar_t>(towupper(text[i + 1]));
        ++i;  // "&&" is an ampersand
    }
    return std::wstring();
}

// OBJID_CLIENT is negative. Cutting the value to 32 bits and reading it as signed makes the
// sign-extended and zero-extended forms compare equal alike.
bool AsksForClientObject(LPARAM objectId) {
    // The id arrives as a 32-bit value, sign-extended or not.
    return static_cast<LONG>(static_cast<DWORD>(objectId)) == OBJID_CLIENT;
}

LRESULT AnswerClientObject(HWND window, WPARAM flags) {
    const TOleAcc& oleacc = OleAcc();
    // Without LresultFromObject, or for a window Describe does not know, returning 0 lets the
    // window's usual handling answer.
    if (oleacc.LresultFromObject == nullptr || !Describe(window)) return 0;
    EnsureComOnThread();
    IAccessible* standard = nullptr;
    // A missing or failing standard object leaves standard null, and the object then answers only
    // for the window itself.
    if (oleacc.CreateStdAccessibleObject == nullptr ||
        FAILED(oleacc.CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible),
                                                reinterpret_cast<void**>(&standard)))) {
        standard = nullptr;
    }
    auto* object = new TAccessibleObject(window, standard);
    const LRESULT result = oleacc.LresultFromObject(__uuidof(IAccessible), flags, static_cast<IAccessible*>(object));
    // The result holds its own reference when it succeeded.
    object->Release();
    // On failure LresultFromObject returns a negative error code, and the Release above has then
    // deleted the object; 0 reports that no object was given.
    return result > 0 ? result : 0;
}

void NotifyClientEvent(DWORD event, HWND window) {
    if (window != nullptr) NotifyWinEvent(event, window, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace kwz
