#pragma once
// LayoutElement: overrides the sizes a layout group reads from a child (negative: not set), or
// takes the child out of the group's layout.
#include "engine/core/Component.h"

namespace engine {

class LayoutElement : public Component {
public:
    bool IgnoreLayout = false;
    float MinWidth = -1.f;
    float MinHeight = -1.f;
    float PreferredWidth = -1.f;
    float PreferredHeight = -1.f;
    // Share of the extra space (0: none).
    float FlexibleWidth = -1.f;
    float FlexibleHeight = -1.f;
};

}  // namespace engine
