// SPDX-License-Identifier: MIT
// What assistive technology reads from the controls. Each control answers
// WM_GETOBJECT for its client area with an object of its own that wraps the
// system's standard object for its window class: the name, the description,
// the role and the value are what the window's describe function says (for a
// control: control.cpp, from the layout and the control's face), and
// everything else (state, position, navigation, the items of a drop-down
// list) stays the standard object's. Microsoft Active Accessibility hands the
// object to its clients, and UI Automation reads it through its bridge for
// windows that serve their own object.
//
// oleacc.dll is loaded only when a client first asks: the window's start-up
// does not wait for it, and a system without it still shows the window.
#include "platform/win32/accessible.h"

#include <oleacc.h>

#include <new>
#include <string>

namespace platform::backend {

namespace {

struct Oleacc {
    decltype(&CreateStdAccessibleObject) createStandard = nullptr;
    decltype(&LresultFromObject) lresultFromObject = nullptr;
    decltype(&SysAllocStringLen) allocString = nullptr;
};

const Oleacc& OleaccFunctions() {
    static const Oleacc functions = [] {
        Oleacc found;
        HMODULE oleacc = win32::SystemLibrary(L"oleacc.dll");
        HMODULE oleaut = win32::SystemLibrary(L"oleaut32.dll");
        found.createStandard = win32::LoadedFunction<decltype(found.createStandard)>(
            oleacc, "CreateStdAccessibleObject");
        found.lresultFromObject =
            win32::LoadedFunction<decltype(found.lresultFromObject)>(oleacc, "LresultFromObject");
        found.allocString =
            win32::LoadedFunction<decltype(found.allocString)>(oleaut, "SysAllocStringLen");
        return found;
    }();
    return functions;
}

bool IsSelf(const VARIANT& child) {
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

HRESULT ReturnText(const std::string& text, BSTR* out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = nullptr;
    if (text.empty()) {
        return S_FALSE;
    }
    const std::wstring wide = win32::Widen(text);
    *out = OleaccFunctions().allocString(wide.data(), static_cast<UINT>(wide.size()));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

class ControlAccessible final : public IAccessible {
public:
    ControlAccessible(HWND hwnd, IAccessible* standard, DescribeFn describe)
        : hwnd_(hwnd), standard_(standard), describe_(describe) {}
    ~ControlAccessible() { standard_->Release(); }
    ControlAccessible(const ControlAccessible&) = delete;
    ControlAccessible& operator=(const ControlAccessible&) = delete;

    // IUnknown. Interfaces beyond IAccessible (the enumeration of a list's
    // items, the window behind the object) are the standard object's.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (riid == __uuidof(IUnknown) || riid == __uuidof(IDispatch) ||
            riid == __uuidof(IAccessible)) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        return standard_->QueryInterface(riid, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        return static_cast<ULONG>(InterlockedIncrement(&references_));
    }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) {
            delete this;
        }
        return static_cast<ULONG>(left);
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        return standard_->GetTypeInfoCount(count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return standard_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return standard_->GetIDsOfNames(riid, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID locale, WORD flags,
                                     DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                     UINT* argumentError) override {
        return standard_->Invoke(id, riid, locale, flags, parameters, result, exception,
                                 argumentError);
    }

    // IAccessible: what the window's own description says.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (const auto facts = Self(child)) {
            return ReturnText(facts->name, name);
        }
        return standard_->get_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        if (const auto facts = Self(child)) {
            return ReturnText(facts->description, description);
        }
        return standard_->get_accDescription(child, description);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (const auto facts = Self(child)) {
            if (role == nullptr) {
                return E_POINTER;
            }
            role->vt = VT_I4;
            role->lVal = facts->role;
            return S_OK;
        }
        return standard_->get_accRole(child, role);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        if (const auto facts = Self(child); facts && facts->hasValue) {
            return ReturnText(facts->value, value);
        }
        return standard_->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        const HRESULT result = standard_->get_accState(child, state);
        if (const auto facts = Self(child);
            facts && SUCCEEDED(result) && state != nullptr && state->vt == VT_I4) {
            state->lVal |= facts->states;
        }
        return result;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        if (const auto facts = Self(child); facts && facts->opensAsDefaultAction) {
            // As a click would: the handler runs from the window's own
            // message loop, not inside the client's call.
            PostMessageW(hwnd_, kOpenLinkMessage, 0, 0);
            return S_OK;
        }
        return standard_->accDoDefaultAction(child);
    }

    // IAccessible: the standard object's.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        return standard_->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
        return standard_->get_accChildCount(count);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        return standard_->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return standard_->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
        return standard_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return standard_->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
        return standard_->get_accFocus(child);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return standard_->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return standard_->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
        return standard_->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                          VARIANT child) override {
        return standard_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
        return standard_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG left, LONG top, VARIANT* child) override {
        return standard_->accHitTest(left, top, child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return standard_->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return standard_->put_accValue(child, value);
    }

private:
    // The window's description while it lives and the question is about it
    // rather than about one of its items. A client may keep the object longer
    // than the window lives.
    std::optional<AccessibleFacts> Self(const VARIANT& child) const {
        if (!IsSelf(child)) {
            return std::nullopt;
        }
        return describe_(hwnd_);
    }

    HWND hwnd_;
    IAccessible* standard_;
    DescribeFn describe_;
    LONG references_ = 1;
};

} // namespace

bool AnswerGetObject(HWND hwnd, WPARAM wParam, LPARAM lParam, DescribeFn describe,
                     LRESULT& result) {
    if (static_cast<DWORD>(lParam) != static_cast<DWORD>(OBJID_CLIENT)) {
        return false;
    }
    const Oleacc& oleacc = OleaccFunctions();
    if (oleacc.createStandard == nullptr || oleacc.lresultFromObject == nullptr ||
        oleacc.allocString == nullptr) {
        return false;
    }
    IAccessible* standard = nullptr;
    if (FAILED(oleacc.createStandard(hwnd, OBJID_CLIENT, __uuidof(IAccessible),
                                     reinterpret_cast<void**>(&standard))) ||
        standard == nullptr) {
        return false;
    }
    auto* object = new (std::nothrow) ControlAccessible(hwnd, standard, describe);
    if (object == nullptr) {
        standard->Release();
        return false;
    }
    result = oleacc.lresultFromObject(__uuidof(IAccessible), wParam, object);
    // The result holds its own reference (or none, when it failed).
    object->Release();
    return result > 0;
}

} // namespace platform::backend
