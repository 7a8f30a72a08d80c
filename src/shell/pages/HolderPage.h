#pragma once
// A page that so far shows only its skin: its controls come with the work
// on the page's own features.

#include "shell/pages/PageBase.h"

namespace pj {

class HolderPage : public PageBase {
    Q_OBJECT
public:
    using PageBase::PageBase;
};

}  // namespace pj
