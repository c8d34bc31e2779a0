#pragma once
// Replacing an image of a movie with a picture file (BMP, GIF, JPEG or PNG):
// the picture becomes a DefineBitsJPEG2 record (DefineBitsJPEG3 when the old
// record was one) in the old record's place.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/movie_document.h"
#include "engine/images/image_export.h"

namespace tarnel {

// The quotient cut (not rounded) to two digits behind the point, after it
// is written with 15 significant digits: 0.275 -> 0.27, 0.29 -> 0.29.
double CutToHundredths(double quotient);

// The size a picture of width x height takes in a frame of limitW x limitH
// pixels: unchanged when it fits, else scaled by the smaller cut quotient of
// the two sides. False when a side would become 0.
bool FitPictureToFrame(int32_t width, int32_t height, int32_t limitW, int32_t limitH, int32_t& outW, int32_t& outH);

// Converts a picture file to JPEG bytes in memory. The type comes from the
// extension (another extension: errc::BadPictureType). A JPEG that fits is
// copied unchanged; everything else is encoded at quality 75, resampled
// first when it does not fit. Fails without an event when the picture's
// folder does not exist or it cannot be decoded.
Status PictureToJpeg(const std::string& picturePath, int32_t limitW, int32_t limitH, std::vector<uint8_t>& jpeg);

// ReplaceImage: the record of id is replaced in place (catalog items of it
// follow: tag code and name, format 1, bounds measured anew) and the document
// is marked modified. Any failure leaves the movie unchanged.
Status ReplaceImage(MovieDocument& doc, const std::string& picturePath, uint32_t id);

} // namespace tarnel
