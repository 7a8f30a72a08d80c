#pragma once
// A 5 x 5 colour matrix stored row by row. A pixel is the row vector
// (R, G, B, A, 1) scaled to 0..1; output j = sum_i in[i] * m[i][j], clamped.

#include <QRgb>

#include <array>

namespace pj::imaging {

struct ColorMatrix {
    std::array<float, 25> m{};

    float& at(int row, int column) { return m[static_cast<size_t>(row * 5 + column)]; }
    float at(int row, int column) const { return m[static_cast<size_t>(row * 5 + column)]; }

    static ColorMatrix identity();
    static ColorMatrix zero() { return ColorMatrix{}; }
    bool isIdentity() const;
    bool operator==(const ColorMatrix&) const = default;

    // Applies the matrix to one non-premultiplied ARGB pixel.
    QRgb apply(QRgb argb) const;
};

}  // namespace pj::imaging
