/*
 * Passes the text to the installed handler, or prints it to stderr.
 */
#include "MessageBox.h"

#include <cstdio>

namespace sd {

void MessageBox::show(const QString &text) const
{
    if (m_handler)
        m_handler(text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace sd
