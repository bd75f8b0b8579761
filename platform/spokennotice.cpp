#include "spokennotice.h"

#include <QAccessibleWidget>

namespace {

class NoticeInterface : public QAccessibleWidget
{
public:
    explicit NoticeInterface(SpokenNotice *notice)
        : QAccessibleWidget(notice, QAccessible::Notification)
    {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const SpokenNotice *>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface *noticeInterface(const QString &, QObject *object)
{
    if (auto *notice = qobject_cast<SpokenNotice *>(object))
        return new NoticeInterface(notice);
    return nullptr;
}

// The notice's interface is asked for when the notice is first seen, which may be while it is
// being made: the factory is there before the first notice is.
QWidget *withNoticeInterface(QWidget *parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(noticeInterface);
        return true;
    }();
    Q_UNUSED(installed)
    return parent;
}

} // namespace

SpokenNotice::SpokenNotice(QWidget *parent, Look look) : QLabel(withNoticeInterface(parent))
{
    setTextFormat(Qt::PlainText);
    if (look == Look::Unseen) {
        setFixedSize(0, 0);
    } else {
        QSizePolicy policy = sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        setSizePolicy(policy);
    }
    hide();
}

void SpokenNotice::say(const QString &text)
{
    hide();
    setText(text);
    if (!text.isEmpty())
        show();
}
