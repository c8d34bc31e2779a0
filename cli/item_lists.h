#pragma once
// Reading the engine object's lists and item properties through their
// vtables, for the listing commands.
#include <string>
#include <vector>

#include "engine/com/flash_interfaces.h"
#include "platform/com_ptr.h"

namespace tarnel::cli {

// A numeric or boolean property (0 when the item does not answer).
template <class I, class C, class T>
int64_t Int(I* item, HRESULT (C::*get)(T*)) {
    T value{};
    (static_cast<C*>(item)->*get)(&value);
    return static_cast<int64_t>(value);
}
template <class I, class C>
bool Bool(I* item, HRESULT (C::*get)(VARIANT_BOOL*)) {
    VARIANT_BOOL value = VARIANT_FALSE;
    (static_cast<C*>(item)->*get)(&value);
    return value != VARIANT_FALSE;
}
template <class I, class C>
std::string Str(I* item, HRESULT (C::*get)(BSTR*)) {
    Bstr value;
    (static_cast<C*>(item)->*get)(value.Put());
    return value.ToUtf8();
}

// Every item of one list, in list order.
template <class Item>
std::vector<ComPtr<Item>> Items(com::IFlashMain* main, HRESULT (com::IFlashMain::*count)(int32_t*),
                                HRESULT (com::IFlashMain::*item)(int32_t, Item**)) {
    int32_t n = 0;
    (main->*count)(&n);
    std::vector<ComPtr<Item>> items;
    for (int32_t i = 0; i < n; ++i) {
        ComPtr<Item> it;
        if ((main->*item)(i, it.Put()) == S_OK && it) items.push_back(std::move(it));
    }
    return items;
}

// Movie strings are bytes of any code page; a byte outside printable ASCII
// shows as '?'. A byte that was no valid UTF-8 reached us as U+FFFD and
// stays one '?'.
std::string Printable(const std::string& s);

} // namespace tarnel::cli
