#pragma once

#include <QByteArray>

#include <cstdint>

// A small JPEG head-and-shoulders picture, the kind a phone keeps as a contact photo.
// The picture is a pure function of its arguments; `serial` is written into the file as a
// comment, so two contacts never share photo bytes even when their colours happen to match.
[[nodiscard]] QByteArray syntheticPortraitJpeg(std::uint32_t colourBits, std::uint32_t shapeBits, int serial);

inline constexpr int SyntheticPortraitSize = 48;
