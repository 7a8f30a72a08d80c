#pragma once

namespace pj {

// The pages of the page stack, in stack order.
enum class PageIndex { Main = 0, Temple = 1, Photo = 2, Edit = 3, Text = 4, Mask = 5 };
inline constexpr int kPageCount = 6;

}  // namespace pj
