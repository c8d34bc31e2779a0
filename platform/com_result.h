/*
 * Defines HRESULT as a signed 32-bit code with named success and failure values. Failures are
 * written as unsigned 32-bit literals with the top bit set. MakeFailure converts each one to
 * HRESULT, which makes it negative, so SUCCEEDED and FAILED only need to test the sign.
 */
#pragma once
// Result codes of the COM layer. Success codes are >= 0, failures < 0.
#include <cstdint>

namespace tarnel {

using HRESULT = int32_t;
using ULONG = uint32_t;

// A value above INT32_MAX converted to int32_t wraps modulo 2^32, so every literal here with the
// top bit set becomes negative.
constexpr HRESULT MakeFailure(uint32_t code) { return static_cast<HRESULT>(code); }

constexpr HRESULT S_OK = 0;
// A success code distinct from S_OK: CoInitialize returns it for a nested call, and SUCCEEDED
// still holds for it.
constexpr HRESULT S_FALSE = 1;

constexpr HRESULT E_NOTIMPL = MakeFailure(0x80004001u);
constexpr HRESULT E_NOINTERFACE = MakeFailure(0x80004002u);
constexpr HRESULT E_POINTER = MakeFailure(0x80004003u);
constexpr HRESULT E_FAIL = MakeFailure(0x80004005u);
constexpr HRESULT E_UNEXPECTED = MakeFailure(0x8000FFFFu);
constexpr HRESULT E_ACCESSDENIED = MakeFailure(0x80070005u);
constexpr HRESULT E_OUTOFMEMORY = MakeFailure(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = MakeFailure(0x80070057u);

constexpr HRESULT CLASS_E_NOAGGREGATION = MakeFailure(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeFailure(0x80040111u);
constexpr HRESULT REGDB_E_CLASSNOTREG = MakeFailure(0x80040154u);
constexpr HRESULT CO_E_NOTINITIALIZED = MakeFailure(0x800401F0u);
constexpr HRESULT CO_E_DLLNOTFOUND = MakeFailure(0x800401F8u);
constexpr HRESULT CO_E_ERRORINDLL = MakeFailure(0x800401F9u);
constexpr HRESULT RPC_E_DISCONNECTED = MakeFailure(0x80010108u);

constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeFailure(0x80020003u);
constexpr HRESULT DISP_E_TYPEMISMATCH = MakeFailure(0x80020005u);
constexpr HRESULT DISP_E_UNKNOWNNAME = MakeFailure(0x80020006u);
constexpr HRESULT DISP_E_BADVARTYPE = MakeFailure(0x80020008u);
constexpr HRESULT DISP_E_OVERFLOW = MakeFailure(0x8002000Au);
constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeFailure(0x8002000Eu);
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = MakeFailure(0x8002000Fu);

constexpr HRESULT CONNECT_E_NOCONNECTION = MakeFailure(0x80040200u);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = MakeFailure(0x80040202u);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

} // namespace tarnel
