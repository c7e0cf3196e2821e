#pragma once

namespace app {

// Shows the hourglass while alive; the previous cursor comes back on every
// way out. Nests.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool m_active;
};

} // namespace app
