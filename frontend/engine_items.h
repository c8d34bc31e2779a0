#pragma once
// Reading the engine's lists and item properties through their vtables.
#include <QString>

#include "engine/com/flash_interfaces.h"
#include "frontend/engine_session.h"
#include "platform/com_ptr.h"

namespace pelgrave {

// The kind codes of the resource tree (those AddExport takes).
namespace kind {
constexpr int Image = 1, Shape = 2, Morph = 3, Sound = 4, Video = 5, Font = 6, Text = 7, Button = 8, Sprite = 9,
              Script = 10, Frame = 11, Other = 12, AbcScript = 13;
}

// How many items the list of a kind holds (scripts for 10 and 13).
int ItemCount(tarnel::com::IFlashMain* main, int kindCode);
// The item at a 0-based index as its own interface, seen as IDispatch
// (cast to the kind's interface), or null.
tarnel::ComPtr<tarnel::IDispatch> ItemAt(tarnel::com::IFlashMain* main, int kindCode, int index);

template <class I, class C, class T>
long long Int(I* item, tarnel::HRESULT (C::*get)(T*)) {
    T value{};
    if (!item || (static_cast<C*>(item)->*get)(&value) != tarnel::S_OK) return 0;
    return static_cast<long long>(value);
}
template <class I, class C>
bool Bool(I* item, tarnel::HRESULT (C::*get)(tarnel::VARIANT_BOOL*)) {
    tarnel::VARIANT_BOOL value = tarnel::VARIANT_FALSE;
    if (!item) return false;
    (static_cast<C*>(item)->*get)(&value);
    return value != tarnel::VARIANT_FALSE;
}
template <class I, class C>
QString Str(I* item, tarnel::HRESULT (C::*get)(tarnel::BSTR*)) {
    tarnel::Bstr value;
    if (!item) return {};
    (static_cast<C*>(item)->*get)(value.Put());
    return FromBstr(value);
}

// The character properties every item but frames and scripts carries.
inline tarnel::com::IFlashCharacter* AsCharacter(int kindCode, tarnel::IDispatch* item) {
    using namespace tarnel::com;
    switch (kindCode) {
        case kind::Image: return static_cast<IFlashImage*>(item);
        case kind::Shape: return static_cast<IFlashShape*>(item);
        case kind::Morph: return static_cast<IFlashMorph*>(item);
        case kind::Sound: return static_cast<IFlashSound*>(item);
        case kind::Video: return static_cast<IFlashVideo*>(item);
        case kind::Font: return static_cast<IFlashFont*>(item);
        case kind::Text: return static_cast<IFlashText*>(item);
        case kind::Button: return static_cast<IFlashButton*>(item);
        case kind::Sprite: return static_cast<IFlashSprite*>(item);
        case kind::Other: return static_cast<IFlashOther*>(item);
        default: return nullptr;
    }
}

} // namespace pelgrave
