#include "platform/controls/WidgetsOnFirstShow.h"

namespace {
// Windows are made on the GUI thread only.
int g_scopes = 0;
} // namespace

WidgetsOnFirstShow::WidgetsOnFirstShow()
{
    ++g_scopes;
}

WidgetsOnFirstShow::~WidgetsOnFirstShow()
{
    --g_scopes;
}

bool WidgetsOnFirstShow::active()
{
    return g_scopes > 0;
}
