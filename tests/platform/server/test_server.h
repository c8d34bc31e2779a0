#pragma once
// Identities of the test server's classes, shared with the tests.
#include "platform/dispatch.h"

namespace tarnel::test {

constexpr CLSID kClsidWidget = GuidLiteral("{7D3F5B2A-1C4E-4F6A-9B8D-2E5C7A9F1B3D}");
constexpr CLSID kClsidGadget = GuidLiteral("{0A6E2C94-5D1B-47E3-8F2C-B94D1E07A5C6}");
constexpr GUID kTestTypeLib = GuidLiteral("{C1E0A5D2-3B7F-4E19-A6D8-5F2B9C0E7A14}");
constexpr GUID kTestAppId = GuidLiteral("{E4B7C3A1-9D2F-4B6E-8A15-7C3D0F9E2B58}");

// Dispatch ids of the widget.
constexpr DISPID kDispModulePath = 1; // get: path of the library serving the object
constexpr DISPID kDispAdd = 2;        // method (a, b): a + b as VT_I4

} // namespace tarnel::test
