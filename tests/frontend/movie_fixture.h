#pragma once
// A small movie made in code for the window tests: two lossless images, a
// shape, a font, an edit text using it, a sprite of two frames and a frame
// script.
#include <QString>

namespace pelgrave::test {

// Writes the movie to path; false when it cannot be written.
bool WriteFixtureMovie(const QString& path);

// A movie of two frames showing one red 100 x 60 pixel rectangle at
// (50, 50) on a white 550 x 400 stage.
bool WriteRedRectangleMovie(const QString& path);

// A movie of three frames on a 550 x 400 stage, each covered by one
// rectangle placed above the last: red (shape 1), green (2), blue (3).
bool WriteThreeColourMovie(const QString& path);

// A JPEG image, a lossless image and an MP3 event sound.
bool WriteMediaMovie(const QString& path);
constexpr int kMediaJpeg = 1, kMediaMp3 = 2, kMediaLossless = 3;

// The red rectangle of one frame with the frame script "stop();" and the
// ActionScript 2 class com.demo.Greeter (a sprite's init action).
bool WriteScriptMovie(const QString& path);
constexpr int kClassSprite = 7;

// A font of one glyph, a black block, for the character 'A'.
bool WriteGlyphFontMovie(const QString& path);
constexpr int kGlyphFont = 9;

// One morph shape: a 40 pixel square moving from (0, 0) red to (60, 60) blue.
bool WriteMorphMovie(const QString& path);
constexpr int kMorph = 4;

// One shape moved in each of many frames (slow to export frame by frame).
bool WriteManyFramesMovie(const QString& path, int frames);

// The ids the movie uses.
constexpr int kImageA = 1, kImageB = 2, kShape = 3, kEditText = 4, kSprite = 5, kFont = 6;
constexpr int kImageWidth = 4, kImageHeight = 3;

} // namespace pelgrave::test
