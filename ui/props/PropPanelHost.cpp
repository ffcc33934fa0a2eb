/*
 * Keeps one host pointer, null until set; replacing it deletes nothing.
 */
#include "ui/props/PropPanelHost.h"

namespace {

PropPanelHost*& Installed() {
    static PropPanelHost* host = nullptr;
    return host;
}

}  // namespace

void SetPropPanelHost(PropPanelHost* host) { Installed() = host; }

PropPanelHost* GetPropPanelHost() { return Installed(); }
