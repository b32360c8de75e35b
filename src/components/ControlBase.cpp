#include "components/ControlBase.h"

#include <cmath>

namespace mivona {

void ControlBase::setWidth(double pixels)
{
    m_width = pixels;
    applySize();
}

void ControlBase::setHeight(double pixels)
{
    m_height = pixels;
    applySize();
}

void ControlBase::move(int x, int y)
{
    if (QWidget *w = widget())
        w->move(x, y);
}

void ControlBase::applySize()
{
    QWidget *w = widget();
    if (!w)
        return;
    const int width = std::max(0, static_cast<int>(std::nearbyint(m_width)));
    const int height = std::max(0, static_cast<int>(std::nearbyint(m_height)));
    w->resize(width, height);
}

bool ControlBase::isVisible() const
{
    const QWidget *w = widget();
    return w && !w->isHidden();
}

void ControlBase::setVisible(bool visible)
{
    if (QWidget *w = widget())
        w->setVisible(visible);
}

} // namespace mivona
