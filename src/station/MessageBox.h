#pragma once

#include <QString>

#include <functional>

namespace sd {

// The station's one platform message box with a single OK button. The
// window layer installs a handler that shows a real modal box; tests install
// one that records the texts. Without a handler the text goes to stderr.
class MessageBox
{
public:
    using Handler = std::function<void(const QString &text)>;

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // Shows the text and returns when the technician has closed the box.
    void show(const QString &text) const;

private:
    Handler m_handler;
};

} // namespace sd
