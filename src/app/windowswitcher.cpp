#include "app/windowswitcher.h"

#include "catalogue/form1.h"
#include "platform/ui/appsettings.h"

#include <QCoreApplication>
#include <QEvent>

namespace zorvik {

WindowSwitcher::WindowSwitcher(ViewerFactory viewerFactory, PlatformServices &services, QObject *parent)
    : QObject(parent), m_viewerFactory(std::move(viewerFactory)), m_services(services)
{
}

WindowSwitcher::~WindowSwitcher()
{
    delete m_current.data();
}

bool WindowSwitcher::eventFilter(QObject *watched, QEvent *event)
{
    // A window closing, by the switch or by the user, leaves its size and place for the next time.
    if (event->type() == QEvent::Close && watched->isWidgetType())
        saveWindowGeometry(*static_cast<QWidget *>(watched), QLatin1String(watched->metaObject()->className()));
    return QObject::eventFilter(watched, event);
}

void WindowSwitcher::showMain()
{
    auto *form = new Form1(m_dialogs, m_runner, m_services);
    connect(form, &Form1::viewRequested, this, &WindowSwitcher::showViewer, Qt::QueuedConnection);
    connect(form, &Form1::endRequested, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    m_dialogs.setOwner(form);
    m_runner.setOwner(form);
    replaceCurrent(form);
}

void WindowSwitcher::showViewer()
{
    QWidget *viewer = m_viewerFactory ? m_viewerFactory(*this) : nullptr;
    if (!viewer)
        return;
    m_dialogs.setOwner(viewer);
    m_runner.setOwner(viewer);
    replaceCurrent(viewer);
}

void WindowSwitcher::replaceCurrent(QWidget *next)
{
    // Shown before the old one goes, so the program never sees its last window close.
    next->setAttribute(Qt::WA_DeleteOnClose);
    // Each window comes back at the size and place it last had.
    (void)restoreWindowGeometry(*next, QLatin1String(next->metaObject()->className()));
    next->installEventFilter(this);
    next->show();
    if (QWidget *old = m_current.data()) {
        old->disconnect(this);
        old->close();
    }
    m_current = next;
}

} // namespace zorvik
