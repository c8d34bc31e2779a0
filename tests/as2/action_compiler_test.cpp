// The ActionScript 1/2 compiler: source to the expected actions, source that
// decompiles back to the same (or equivalent) source, and bad source that
// gets an error at its place.
#include "engine/as2/compile/script_compiler.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "as2/action_assembler.h"
#include "engine/as2/action_decompiler.h"

namespace tarnel::as2 {
namespace {

using namespace tarnel::as2::test;
using compile::CompileActions;
using compile::CompileError;

std::vector<uint8_t> Compiled(const std::string& source, uint8_t version = 10) {
    std::vector<uint8_t> out;
    CompileError error;
    EXPECT_TRUE(CompileActions(source, {.swfVersion = version}, out, error)) << source << "\n" << error.Text();
    return out;
}

std::string RoundTrip(const std::string& source, uint8_t version = 10) {
    return DecompileActions(Compiled(source, version), {.swfVersion = version}).text;
}

// Source that the decompiler prints back unchanged.
TEST(CompileActions, DecompilesToTheSameSource) {
    const char* const cases[] = {
        "a = 1;\n",
        "a = \"it's \\\"q\\\"\\n\\\\\";\n",
        "a = b + c * (d - e) / f % g;\n",
        "a = (b + c) * d;\n",
        "a = b << 2 | c >> 1 & d ^ e >>> 3;\n",
        "a = b == c && d != e || f === g && h !== i;\n",
        "a = b < c;\nd = e > f;\ng = h <= i;\nj = k >= l;\n",
        "a = b ? c : d;\n",
        "a = !b;\nc = typeof d;\n",
        "a = null;\nb = undefined;\nc = true;\nd = false;\n",
        "a = 2.5;\nb = -7;\nc = 1e21;\nd = NaN;\ne = -Infinity;\n",
        "a += 2;\nb -= c;\nd *= 3;\ne++;\nf--;\n",
        "o.p = 1;\no[\"x y\"] = 2;\no[k] = 3;\no.p.q += 4;\n",
        "trace(a.b.c);\n",
        "f(1, \"two\", three);\n",
        "o.m(1, 2);\n",
        "a = new Object();\nb = new Array(1, 2);\nc = new a.b.C(3);\n",
        "a = [1, 2, 3];\n",
        "delete o.p;\ndelete x;\n",
        "var a = 1;\nvar b;\n",
        "if (a) {\n\tb();\n}\n",
        "if (a == 1) {\n\tb();\n} else {\n\tc();\n}\n",
        "if (a) {\n\tb();\n} else if (c) {\n\td();\n} else {\n\te();\n}\n",
        "while (a < 10) {\n\ta++;\n}\n",
        "do {\n\ta++;\n} while (a < 10);\n",
        "for (var i = 0; i < 10; i++) {\n\ttrace(i);\n}\n",
        "for (var k in o) {\n\ttrace(k);\n}\n",
        "for (k in o) {\n\ttrace(k);\n}\n",
        "while (true) {\n\tif (a) {\n\t\tbreak;\n\t}\n\tb();\n}\n",
        "for (var i = 0; i < 10; i++) {\n\tif (i == 3) {\n\t\tcontinue;\n\t}\n\ttrace(i);\n}\n",
        "switch (a) {\n\tcase 1:\n\t\ttrace(\"one\");\n\t\tbreak;\n\tcase 2:\n\tcase 3:\n\t\ttrace(\"two\");\n\t\tbreak;\n"
        "\tdefault:\n\t\ttrace(\"other\");\n}\n",
        "function f(a, b) {\n\treturn a + b;\n}\n",
        "function g() {\n\tvar _local2 = 2;\n\treturn _local2 * this.x;\n}\n",
        "o.onPress = function() {\n\ttrace(this);\n};\n",
        "try {\n\ta();\n} catch (e) {\n\ttrace(e);\n} finally {\n\tb();\n}\n",
        "throw new Error(\"x\");\n",
        "with (mc) {\n\tgotoAndStop(3);\n}\n",
        "tellTarget(\"/mc\") {\n\tplay();\n}\n",
        "ifFrameLoaded(5) {\n\tgotoAndPlay(2);\n}\n",
        "gotoAndPlay(\"intro\");\ngotoAndStop(frame + 1);\nnextFrame();\nprevFrame();\nstop();\nplay();\n",
        "getURL(\"http://example.com/\", \"_blank\");\n",
        "a = eval(\"/mc:x\");\nset(\"/mc:y\", 2);\n",
        "setProperty(\"mc\", _alpha, 50);\na = getProperty(\"mc\", _x);\n_x = 5;\n",
        "duplicateMovieClip(\"a\", \"b\", 16385);\nremoveMovieClip(\"b\");\n",
        "startDrag(\"mc\", true, 0, 0, 100, 100);\nstopDrag();\n",
        "a = int(random(10)) + getTimer();\nb = substring(s, 1, 2);\nc = chr(ord(\"A\"));\n",
        "a = b add c;\nd = b eq c;\n",
        "a = b instanceof C;\n",
        "super.f(1);\n",
        "_global.a.C extends B;\n",
        "a.C implements I, J;\n",
        "a = function() {\n\treturn arguments.length;\n};\n",
        "o.f = function(a, c, d) {\n\tfor (var _local4 = 1; _local4 <= a; _local4++) {\n\t\tx = this.g(a, c ? d.r : c, d);\n\t}\n};\n",
        "x = this.g(a, c ? d.r : c, d);\n",
    };
    for (const char* source : cases) EXPECT_EQ(RoundTrip(source), source) << source;
}

} // namespace
} // namespace tarnel::as2
