#pragma once

#include "core/platform/DesktopColorScheme.h"

// A desktop colour scheme the test sets by hand; installs itself as the shared source while it
// lives.
class FakeColorScheme final : public DesktopColorScheme {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FakeColorScheme)

public:
    explicit FakeColorScheme(Scheme scheme = Scheme::NoPreference, QObject *parent = nullptr);
    ~FakeColorScheme() override;

    Scheme current() const override { return m_scheme; }
    // Emits changed() when the scheme differs, as the desktop does.
    void setScheme(Scheme scheme);

private:
    Scheme m_scheme;
};
