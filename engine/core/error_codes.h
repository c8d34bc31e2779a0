#pragma once
// Error codes the engine reports to its clients (as error events).
namespace tarnel::errc {

constexpr int None = 0;
constexpr int FolderMissing = 13;  // the folder of a given path does not exist
constexpr int BadMovie = 17;       // projector trailer unreadable, or no "WS" signature
constexpr int BadPictureType = 20; // a replacement picture is not bmp, jpg, jpeg, gif or png
constexpr int NoHeader = 21;       // a header-only read produced no header
constexpr int SaveFailed = 30;     // a save or conversion could not write its file
constexpr int BodyTooLarge = 31;   // the movie's body is larger than the load limit

} // namespace tarnel::errc
