/*
 * Gives the IConfig object its per-kind export codes and the current choice for each kind.
 * NextExportType walks a per-kind cursor through the codes in kKinds. The current codes live in
 * atomics that get_CurExportType and put_CurExportType read and write. GetIDsOfNames numbers the
 * member names from MemberNames as their position plus one. Invoke maps a DISPID back to a kind by
 * subtracting the config_id bases, then calls these same methods. The constructor takes the server
 * lock and the destructor releases it, so each live object holds exactly one lock.
 */
#include "engine/com/config_object.h"

#include <span>
#include <string>
#include <vector>

#include "engine/com/dispatch_table.h"
#include "engine/com/server_locks.h"

namespace tarnel::com {
namespace {

using namespace export_code;

// One row per kind: the name prefix for its members, up to two export codes, how many of those
// codes are used, and the code that current_ starts with.
struct KindCodes {
    const char* name;
    std::array<int32_t, 2> codes;
    size_t count;
    int32_t initial;
};

// Per kind, in IConfig::Kind order.
constexpr KindCodes kKinds[IConfig::KindCount] = {
    {"Image", {Swf, Image}, 2, Image}, {"Shape", {Swf, Svg}, 2, Swf}, {"Morph", {Swf}, 1, Swf},
    {"Sound", {Swf, Sound}, 2, Sound}, {"Video", {Swf, Flv}, 2, Flv}, {"Font", {Swf}, 1, Swf},
    {"Text", {Swf, Text}, 2, Text},    {"Button", {Swf}, 1, Swf},     {"Sprite", {Swf}, 1, Swf},
    {"Script", {Script}, 1, Script},   {"Frame", {Swf}, 1, Swf},
};

// "ImageExportType" ... and "ImageCurExportType" ..., built once.
const std::vector<std::string>& MemberNames() {
    // Built on first use: entry k is the kind's "ExportType" name, and entry KindCount + k its
    // "CurExportType" name, both in kKinds order.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const KindCodes& k : kKinds) n.push_back(std::string(k.name) + "ExportType");
        for (const KindCodes& k : kKinds) n.push_back(std::string(k.name) + "CurExportType");
        return n;
    }();
    return names;
}

// Rejects negative values too, which Invoke relies on when a DISPID lies below either base.
bool ValidKind(int kind) { return kind >= 0 && kind < IConfig::KindCount; }

} // namespace

ConfigObject::ConfigObject() {
    TarnelLocks().Lock();
    // A cursor of -1 means the next NextExportType call yields the kind's first code.
    cursor_.fill(-1);
    for (int k = 0; k < KindCount; ++k) current_[k].store(kKinds[k].initial);
}

ConfigObject::~ConfigObject() { TarnelLocks().Unlock(); }

HRESULT ConfigObject::NextExportType(Kind kind, int32_t* out) {
    if (!out) return E_POINTER;
    *out = 0;
    if (!ValidKind(kind)) return S_FALSE;
    const KindCodes& k = kKinds[kind];
    int& cursor = cursor_[kind];
    // Image kind, count 2: the cursor goes -1 to 0 and yields Swf with S_OK, then goes to 1 and
    // yields Image, then reaches 2, which is not below 2, so the call returns S_FALSE with 0.
    ++cursor;
    if (static_cast<size_t>(cursor) < k.count) {
        *out = k.codes[cursor];
        return S_OK;
    }
    cursor = -1; // so that enumeration can start over
    return S_FALSE;
}

HRESULT ConfigObject::get_CurExportType(Kind kind, int32_t* out) {
    if (!out) return E_POINTER;
    *out = 0;
    if (!ValidKind(kind)) return S_FALSE;
    *out = current_[kind].load();
    return S_OK;
}

// The value is stored as given and is not checked against the kind's codes in kKinds.
HRESULT ConfigObject::put_CurExportType(Kind kind, int32_t value) {
    if (!ValidKind(kind)) return S_FALSE;
    current_[kind].store(value);
    return S_OK;
}

HRESULT ConfigObject::GetIDsOfNames(const OLECHAR* const* names, uint32_t count, DISPID* ids) {
    // Each name gets DISPID position plus one and the PROPERTYGET flag; the thunk stays null
    // because Invoke is written by hand and never uses TableInvoke.
    static const std::vector<Member> table = [] {
        std::vector<Member> t;
        const auto& n = MemberNames();
        for (size_t i = 0; i < n.size(); ++i) t.push_back({n[i].c_str(), DISPID(i + 1), DISPATCH_PROPERTYGET, nullptr});
        return t;
    }();
    return TableIdsOfNames(table, names, count, ids);
}

HRESULT ConfigObject::Invoke(DISPID id, uint16_t flags, DISPPARAMS* params, VARIANT* result) {
    // Both offsets are computed for every id, and at most one of them can be a valid kind if the
    // two ranges do not overlap.
    const int enumerator = id - config_id::FirstExportType;
    const int current = id - config_id::FirstCurExportType;
    const bool put = flags & DISPATCH_PROPERTYPUT;
    // A get or a method call on an enumerator id advances the cursor. A put on such an id falls
    // through to the current-code check below.
    if (ValidKind(enumerator) && !put) {
        if (params && params->cArgs) return DISP_E_BADPARAMCOUNT;
        int32_t code = 0;
        HRESULT hr = NextExportType(static_cast<Kind>(enumerator), &code);
        // The result is written even when the enumeration ended, holding 0 in that case.
        if (result) Variant::I4(code).DetachTo(result);
        return hr;
    }
    if (!ValidKind(current)) return DISP_E_MEMBERNOTFOUND;
    if (put) {
        Variant value;
        if (!params || params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
        // Argument 0 is requested as VT_I4, and its lVal is stored unchanged as the current code.
        HRESULT hr = GetDispatchArg(params, 0, VT_I4, &value);
        if (FAILED(hr)) return hr;
        return put_CurExportType(static_cast<Kind>(current), value.lVal);
    }
    if (params && params->cArgs) return DISP_E_BADPARAMCOUNT;
    int32_t code = 0;
    HRESULT hr = get_CurExportType(static_cast<Kind>(current), &code);
    if (result) Variant::I4(code).DetachTo(result);
    return hr;
}

} // namespace tarnel::com
