#pragma once
// The check of a window page's Alt keys: each button, each labelled field and each titled group
// reached by a key of its own, no key used twice on what the page shows at once.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <set>

namespace PageKeys
{

// The key after the mnemonic mark, upper-cased; empty when the text has none.
inline QString MnemonicOf(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] != u'&')
            return text.mid(i + 1, 1).toUpper();
        ++i;
    }
    return {};
}

inline bool IsField(const QWidget* w);

inline bool Shown(const QWidget* w, const QWidget* window)
{
    return w->isVisibleTo(window) && w->window() == window;
}

// Where a mnemonic that names `w` puts the focus.
inline const QWidget* FocusOf(const QWidget* w)
{
    while (w->focusProxy())
        w = w->focusProxy();
    return w;
}

// A field that takes the focus (the line edit inside a box or spinner is the box's).
inline bool IsField(const QWidget* w)
{
    if (w->focusPolicy() == Qt::NoFocus)
        return false;
    if (qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
        return true;
    const auto* edit = qobject_cast<const QLineEdit*>(w);
    return edit && !qobject_cast<const QComboBox*>(w->parentWidget()) &&
           !qobject_cast<const QAbstractSpinBox*>(w->parentWidget());
}

// A field that must have a label of its own: a read-only text is a display (the spinner fields
// that arrow keys step have their labels, which the page's keys count).
inline bool IsInput(const QWidget* w)
{
    const auto* edit = qobject_cast<const QLineEdit*>(w);
    return IsField(w) && !(edit && edit->isReadOnly());
}

// Checks what `window` shows now as one page. `unlabelled` are the inputs that have no label of
// their own (a check box names them, or a column header), `untitled` the buttons that carry no
// word (a row's ×, a box without a caption).
inline void CheckPage(QWidget* window, const char* page,
                      const std::set<const QWidget*>& unlabelled = {},
                      const std::set<const QWidget*>& untitled = {})
{
    QApplication::processEvents();
    QStringList keys;
    auto take = [&](const QString& text, const QString& what) {
        const QString key = MnemonicOf(text);
        QVERIFY2(!key.isEmpty(), qPrintable(QStringLiteral("%1: %2 「%3」 has no mnemonic")
                                                .arg(QLatin1String(page), what, text)));
        QVERIFY2(
            !keys.contains(key),
            qPrintable(
                QStringLiteral("%1: Alt+%2 twice (「%3」)").arg(QLatin1String(page), key, text)));
        keys << key;
    };
    std::set<const QWidget*> reached;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!Shown(button, window) || untitled.count(button) || button->text().isEmpty() ||
            qobject_cast<QWidget*>(button->parent()) == nullptr || button->inherits("QToolButton"))
            continue;
        take(button->text(), QStringLiteral("button"));
    }
    for (QLabel* label : window->findChildren<QLabel*>()) {
        // A form's label names a figure too; only the labels of fields are keys.
        if (!Shown(label, window) || label->buddy() == nullptr || !IsField(FocusOf(label->buddy())))
            continue;
        take(label->text(), QStringLiteral("label"));
        reached.insert(FocusOf(label->buddy()));
    }
    for (QGroupBox* box : window->findChildren<QGroupBox*>()) {
        if (!Shown(box, window) || MnemonicOf(box->title()).isEmpty())
            continue;
        take(box->title(), QStringLiteral("group"));
        for (QWidget* child : box->findChildren<QWidget*>())
            reached.insert(child);
    }
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!Shown(w, window) || !IsInput(w) || unlabelled.count(w))
            continue;
        QVERIFY2(reached.count(w), qPrintable(QStringLiteral("%1: %2 %3 has no label mnemonic")
                                                  .arg(QLatin1String(page),
                                                       QLatin1String(w->metaObject()->className()),
                                                       w->property("text").toString())));
    }
    QVERIFY2(keys.size() >= 3, page);
    // For a look at the pages: TSR_SCREENSHOT_DIR=folder keeps a picture of each.
    if (const QString folder = qEnvironmentVariable("TSR_SCREENSHOT_DIR"); !folder.isEmpty())
        window->grab().save(QDir(folder).filePath(QString::fromUtf8(page) + u".png"));
}

} // namespace PageKeys
