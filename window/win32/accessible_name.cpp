/*
 * Builds the answer to a request for a control's accessible object: the standard object wrapped in
 * one that replaces only the control's own name. AccessibleObjectNamed loads two functions of
 * OLEACC once, creates the standard object, wraps it and turns the wrapper into a message result.
 * The wrapper owns one reference to the standard object and passes it nearly every call. Reference
 * counts alone decide how long both live, so each early return must give back what was obtained
 * before it.
 */
#include "accessible_name.h"

#include "system_library.h"

#include <oleacc.h>

#include <utility>

namespace {

// Windows' own object for the control, except for the name. The standard object takes an
// edit's name from the label before it where Windows finds one, and a list or a multi-line box
// has no label at all; answering the name here makes every control say it the same way.
class NamedAccessible final : public IAccessible {
public:
    // Takes over the caller's reference to the standard object without an AddRef; the destructor
    // gives it back.
    NamedAccessible(IAccessible *standard, std::wstring name)
        : standard_(standard), name_(std::move(name))
    {
    }
    // A copy would hold the same pointer without a reference of its own, and the standard object
    // would be released twice.
    NamedAccessible(const NamedAccessible &) = delete;
    NamedAccessible &operator=(const NamedAccessible &) = delete;

    // The interfaces that IAccessible derives from must lead to this object too: a caller handed
    // the standard object for one of them would get the standard name from there on.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void **object) override
    {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(id, __uuidof(IUnknown)) || IsEqualIID(id, __uuidof(IDispatch)) ||
            IsEqualIID(id, __uuidof(IAccessible))) {
            *object = static_cast<IAccessible *>(this);
            // COM gives the caller a reference of its own with each pointer handed out, to be
            // ended by its Release.
            AddRef();
            return S_OK;
        }
        // IEnumVARIANT, IOleWindow and the like: the standard object's, as they are.
        return standard_->QueryInterface(id, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is kept in a local because the object, and references_ with it, may be gone by
        // the time it is returned.
        const ULONG left = InterlockedDecrement(&references_);
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *count) override
    {
        return standard_->GetTypeInfoCount(count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo **info) override
    {
        return standard_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR *names, UINT count, LCID locale,
                                            DISPID *ids) override
    {
        return standard_->GetIDsOfNames(id, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags,
                                     DISPPARAMS *parameters, VARIANT *result, EXCEPINFO *exception,
                                     UINT *argumentError) override
    {
        return standard_->Invoke(member, id, locale, flags, parameters, result, exception,
                                 argumentError);
    }

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR *name) override
    {
        // CHILDID_SELF is 0 and means the control itself. A child of 3, the third line of a list,
        // goes to the standard object.
        if (child.vt != VT_I4 || child.lVal != CHILDID_SELF)
            return standard_->get_accName(child, name); // a list's lines name themselves
        // SysAllocString returns null when memory runs out. Otherwise the string belongs to the
        // caller, who frees it.
        if (!name)
            return E_INVALIDARG;
        *name = SysAllocString(name_.c_str());
        return *name ? S_OK : E_OUTOFMEMORY;
    }

    // From here to accDoDefaultAction the standard object's result and error code go back
    // unchanged.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch **parent) override
    {
        return standard_->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG *count) override
    {
        return standard_->get_accChildCount(count);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch **object) override
    {
        return standard_->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR *value) override
    {
        return standard_->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR *description) override
    {
        return standard_->get_accDescription(child, description);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT *role) override
    {
        return standard_->get_accRole(child, role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT *state) override
    {
        return standard_->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR *help) override
    {
        return standard_->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR *file, VARIANT child, LONG *topic) override
    {
        return standard_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR *shortcut) override
    {
        return standard_->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT *child) override
    {
        return standard_->get_accFocus(child);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT *children) override
    {
        return standard_->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR *action) override
    {
        return standard_->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG how, VARIANT child) override
    {
        return standard_->accSelect(how, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG *left, LONG *top, LONG *width, LONG *height,
                                          VARIANT child) override
    {
        return standard_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT *end) override
    {
        return standard_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG left, LONG top, VARIANT *child) override
    {
        return standard_->accHitTest(left, top, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        return standard_->accDoDefaultAction(child);
    }
    // The name is fixed when the object is made, so a client cannot set another.
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override
    {
        return standard_->put_accValue(child, value);
    }

private:
    // Private, so that the object can live only on the heap and end only through Release.
    ~NamedAccessible() { standard_->Release(); }

    IAccessible *standard_;
    std::wstring name_;
    // The first reference belongs to whoever called new.
    LONG references_ = 1;
};

// OLEACC.dll is not one of the KnownDLLs: imported at load time, a file of its name beside the
// program would be loaded in its place. So it comes from the system folder, when first needed.
struct Oleacc {
    // decltype reads only the declaration, so naming the function here does not import it from the
    // DLL.
    decltype(&CreateStdAccessibleObject) createStandard = nullptr;
    decltype(&LresultFromObject) resultFromObject = nullptr;
};

Oleacc LoadOleacc() noexcept
{
    const HMODULE library = LoadSystemLibrary(L"oleacc.dll");
    const Oleacc found{
        FindFunction<decltype(&CreateStdAccessibleObject)>(library, "CreateStdAccessibleObject"),
        FindFunction<decltype(&LresultFromObject)>(library, "LresultFromObject")};
    // Both or neither: the caller then needs to test only one of the pointers.
    if (!found.createStandard || !found.resultFromObject)
        return {};
    return found;
}

} // namespace

LRESULT AccessibleObjectNamed(HWND control, WPARAM flags, const std::wstring &name)
{
    // Initialised at the first call and kept. A failed load is kept too, so later calls return 0
    // without trying again.
    static const Oleacc oleacc = LoadOleacc();
    if (!oleacc.createStandard)
        return 0;
    IAccessible *standard = nullptr;
    if (FAILED(oleacc.createStandard(control, OBJID_CLIENT, __uuidof(IAccessible),
                                     reinterpret_cast<void **>(&standard))))
        return 0;
    NamedAccessible *named = nullptr;
    // Either the allocation or the copy of the name can throw. No wrapper owns the standard object
    // then, so it is released here.
    try {
        named = new NamedAccessible(standard, name);
    } catch (...) {
        standard->Release();
        return 0;
    }
    // The flags are the WPARAM of WM_GETOBJECT, which LresultFromObject needs unchanged.
    const LRESULT result = oleacc.resultFromObject(__uuidof(IAccessible), flags, named);
    // The count goes from 1 to 2 while the result is made and back to 1 here. If no result was
    // made it falls to 0, which frees the wrapper and the standard object.
    named->Release(); // the result holds its own reference
    // A failure comes back as a negative error code, such as E_OUTOFMEMORY, and becomes the 0 that
    // stands for no object.
    return result < 0 ? 0 : result;
}
