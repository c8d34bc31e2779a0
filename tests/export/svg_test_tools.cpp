/*
 * Support for the SVG tests. XmlProblem checks written SVG text with libxml2, RsvgConvert finds
 * the rasteriser, and RenderFailures feeds it files in batches. WritePng and ReadPng move RGBA
 * images through libpng's simplified API.
 */
#include "export/svg_test_tools.h"

#include <libxml/parser.h>
#include <png.h>
#include <unistd.h>

#include "support/test_support.h"

namespace tarnel::test {

// Returns "" when the text is well-formed XML, namespace-correct and rooted in an svg element of
// the SVG namespace. Parsing never touches the network and keeps libxml2's own error output quiet.
std::string XmlProblem(const std::string& text) {
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) return "no parser";
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, text.data(), static_cast<int>(text.size()), "shape.svg", nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    std::string problem;
    if (!doc || !ctxt->wellFormed) {
        const xmlError* e = xmlCtxtGetLastError(ctxt);
        problem = "not well-formed: " + std::string(e && e->message ? e->message : "?");
    } else if (!ctxt->nsWellFormed) {
        problem = "namespace error";
    } else {
        xmlNodePtr root = xmlDocGetRootElement(doc);
        if (!root || std::string(reinterpret_cast<const char*>(root->name)) != "svg" || !root->ns ||
            std::string(reinterpret_cast<const char*>(root->ns->href)) != "http://www.w3.org/2000/svg")
            problem = "root is not an SVG element";
    }
    // The document and the context are freed on every path that created them.
    if (doc) xmlFreeDoc(doc);
    xmlFreeParserCtxt(ctxt);
    return problem;
}

// Checks two fixed locations for an executable and returns an empty string when neither is found.
std::string RsvgConvert() {
    for (const char* p : {"/usr/bin/rsvg-convert", "/usr/local/bin/rsvg-convert"})
        if (::access(p, X_OK) == 0) return p;
    return {};
}

std::vector<std::string> RenderFailures(const std::vector<std::filesystem::path>& svgs) {
    std::vector<std::string> failures;
    const std::string tool = RsvgConvert();
    if (tool.empty()) return {"rsvg-convert is not installed"};
    // One PDF of many pages per batch: no pixel size limit, one process for
    // hundreds of files. A failed batch is retried file by file to name them.
    const size_t batch = 200;
    // With no files there is nothing to render and no directory to hold the PDF.
    if (svgs.empty()) return failures;
    // Every batch writes the same PDF beside the first file, overwriting it; only exit statuses
    // are used.
    const std::string pdf = (svgs.front().parent_path() / "rendered.pdf").string();
    for (size_t i = 0; i < svgs.size(); i += batch) {
        std::vector<std::string> argv = {tool, "-f", "pdf", "-o", pdf};
        for (size_t j = i; j < std::min(svgs.size(), i + batch); ++j) argv.push_back(svgs[j].string());
        if (RunProgram(argv).status == 0) continue;
        for (size_t j = i; j < std::min(svgs.size(), i + batch); ++j) {
            RunResult one = RunProgram({tool, "-f", "pdf", "-o", pdf, svgs[j].string()});
            if (one.status != 0) failures.push_back(svgs[j].string() + ": " + one.err);
        }
    }
    return failures;
}

bool WritePng(const std::filesystem::path& path, const RgbaImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    // A row stride of 0 lets libpng derive it from the width, so pixels must hold width · height ·
    // 4 bytes.
    return png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr) != 0;
}

bool ReadPng(const std::filesystem::path& path, RgbaImage& out) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    // Setting the format after the header is read makes libpng convert whatever the file stores
    // into 8-bit RGBA.
    png.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(png.width);
    out.height = static_cast<int>(png.height);
    out.pixels.assign(PNG_IMAGE_SIZE(png), 0);
    if (!png_image_finish_read(&png, nullptr, out.pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    return true;
}

} // namespace tarnel::test
