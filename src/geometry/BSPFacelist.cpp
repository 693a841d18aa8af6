// The splitter stack of the BSP builder: Pop, which refuses an empty stack.
#include "geometry/BSP.h"

bool BSPFacelist::Pop() {
    if (top == kBSPNone) return false;
    top = tree_.Below(top);
    --count;
    return true;
}
