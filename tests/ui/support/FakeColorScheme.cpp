/*
 * Installs itself as the shared DesktopColorScheme for its lifetime; setScheme emits changed()
 * only on a real change.
 */
#include "ui/support/FakeColorScheme.h"

FakeColorScheme::FakeColorScheme(Scheme scheme, QObject *parent)
    : DesktopColorScheme(parent)
    , m_scheme(scheme)
{
    DesktopColorScheme::setShared(this);
}

FakeColorScheme::~FakeColorScheme()
{
    DesktopColorScheme::setShared(nullptr);
}

void FakeColorScheme::setScheme(Scheme scheme)
{
    if (scheme == m_scheme)
        return;
    m_scheme = scheme;
    emit changed();
}
