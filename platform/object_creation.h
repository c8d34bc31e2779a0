#pragma once
// Creating objects by CLSID or ProgID.
//
// The per-user registry (registry_file.h) names the server library of each
// class. A class that is not registered there, or whose library cannot be
// loaded, is looked for in the server libraries beside the running program
// (the folder of /proc/self/exe): for a ProgID "<Server>.<Class>" the
// library "lib<Server>.so", for a CLSID every "lib*.so" there that exports
// the server entry points. So a fresh build runs without registration.
//
// Server libraries stay loaded until the process ends.
#include <string_view>

#include "platform/class_factory.h"

namespace tarnel {

HRESULT CLSIDFromProgID(std::string_view progId, CLSID* clsid);
HRESULT CoGetClassObject(const CLSID& clsid, const IID& iid, void** out);
// Needs CoInitialize on the calling thread (CO_E_NOTINITIALIZED otherwise).
// REGDB_E_CLASSNOTREG when no server provides the class.
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, const IID& iid, void** out);

template <class I>
HRESULT CreateInstanceByProgId(std::string_view progId, ComPtr<I>* out) {
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(progId, &clsid);
    if (FAILED(hr)) return hr;
    return CoCreateInstance(clsid, nullptr, I::kIid, out->PutVoid());
}

} // namespace tarnel
