#pragma once

#include <QCursor>
#include <QPointer>
#include <QWidget>

namespace mivona {

// The busy pointer over one window, or the part of it whose content is
// awaited, for as long as this lives (a task's local: also when the task is
// cancelled). The rest of the program keeps its pointer.
class BusyPointer {
public:
    explicit BusyPointer(QWidget *widget) : m_widget(widget)
    {
        if (!widget)
            return;
        m_hadCursor = widget->testAttribute(Qt::WA_SetCursor);
        if (m_hadCursor)
            m_before = widget->cursor();
        widget->setCursor(Qt::WaitCursor);
    }
    ~BusyPointer()
    {
        if (!m_widget)
            return;
        if (m_hadCursor)
            m_widget->setCursor(m_before);
        else
            m_widget->unsetCursor();
    }
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;

private:
    QPointer<QWidget> m_widget;
    bool m_hadCursor = false;
    QCursor m_before;
};

} // namespace mivona
