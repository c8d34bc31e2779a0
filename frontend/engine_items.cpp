#include "frontend/engine_items.h"

namespace pelgrave {

using namespace tarnel;
using namespace tarnel::com;

namespace {
// Calls one of IFlashMain's per-kind item getters. A failed call or a null item gives an empty
// pointer.
template <class Item>
ComPtr<IDispatch> Fetch(IFlashMain* main, HRESULT (IFlashMain::*get)(int32_t, Item**), int index) {
    ComPtr<Item> item;
    if ((main->*get)(index, item.Put()) != S_OK || !item) return {};
    // The item's own interface pointer is passed on unchanged, typed as IDispatch.
    IDispatch* d = item.Get();
    // AddRef before Adopt gives the returned pointer a reference of its own, separate from the one
    // item holds here.
    d->AddRef();
    return ComPtr<IDispatch>::Adopt(d);
}
} // namespace

// Reads one kind's count from IFlashMain. A null main, an unknown kind code, a failed call or a
// count of zero or below all give 0.
int ItemCount(IFlashMain* main, int kindCode) {
    if (!main) return 0;
    int32_t n = 0;
    // Starting from S_FALSE makes a kind code with no case fall through to 0.
    HRESULT hr = S_FALSE;
    switch (kindCode) {
        case kind::Image: hr = main->get_FlashImageCount(&n); break;
        case kind::Shape: hr = main->get_FlashShapeCount(&n); break;
        case kind::Morph: hr = main->get_FlashMorphCount(&n); break;
        case kind::Sound: hr = main->get_FlashSoundCount(&n); break;
        case kind::Video: hr = main->get_FlashVideoCount(&n); break;
        case kind::Font: hr = main->get_FlashFontCount(&n); break;
        case kind::Text: hr = main->get_FlashTextCount(&n); break;
        case kind::Button: hr = main->get_FlashButtonCount(&n); break;
        case kind::Sprite: hr = main->get_FlashSpriteCount(&n); break;
        case kind::Script:
        // Both script kinds read the same engine list.
        case kind::AbcScript: hr = main->get_FlashScriptCount(&n); break;
        case kind::Frame: hr = main->get_FlashFrameCount(&n); break;
        case kind::Other: hr = main->get_FlashOtherCount(&n); break;
        default: break;
    }
    return hr == S_OK && n > 0 ? n : 0;
}

// Chooses the getter by kind code. AsCharacter needs the same kind code to cast the IDispatch back
// to that kind's interface.
ComPtr<IDispatch> ItemAt(IFlashMain* main, int kindCode, int index) {
    if (!main) return {};
    switch (kindCode) {
        case kind::Image: return Fetch(main, &IFlashMain::get_FlashImageItem, index);
        case kind::Shape: return Fetch(main, &IFlashMain::get_FlashShapeItem, index);
        case kind::Morph: return Fetch(main, &IFlashMain::get_FlashMorphItem, index);
        case kind::Sound: return Fetch(main, &IFlashMain::get_FlashSoundItem, index);
        case kind::Video: return Fetch(main, &IFlashMain::get_FlashVideoItem, index);
        case kind::Font: return Fetch(main, &IFlashMain::get_FlashFontItem, index);
        case kind::Text: return Fetch(main, &IFlashMain::get_FlashTextItem, index);
        case kind::Button: return Fetch(main, &IFlashMain::get_FlashButtonItem, index);
        case kind::Sprite: return Fetch(main, &IFlashMain::get_FlashSpriteItem, index);
        case kind::Script:
        case kind::AbcScript: return Fetch(main, &IFlashMain::get_FlashScriptItem, index);
        case kind::Frame: return Fetch(main, &IFlashMain::get_FlashFrameItem, index);
        case kind::Other: return Fetch(main, &IFlashMain::get_FlashOtherItem, index);
        default: return {};
    }
}

} // namespace pelgrave
