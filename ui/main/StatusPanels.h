#pragma once
// The main window's status bar: text panels side by side (150 and 300 pixels wide by
// default), painted plainly, reporting mouse presses with their x position in the bar. A panel
// widens to hold its whole text (a large font); the last panel takes the rest of the bar, and
// its tool tip shows a text the bar cuts off.
#include <QStringList>
#include <QWidget>
#include <vector>

class TStatusPanels : public QWidget
{
    Q_OBJECT
public:
    explicit TStatusPanels(QWidget* parent = nullptr);
    void SetPanelText(int panel, const QString& text);
    QString PanelText(int panel) const;
    // The panel's width as painted: its set width, or its text's when that is wider.
    int PanelWidth(int panel) const;
    QSize sizeHint() const override;

signals:
    void Pressed(Qt::MouseButton button, int x);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    static constexpr int TextMargin = 4;
    int PanelAt(int x) const; // the panel under x
    std::vector<int> FWidths{150, 300};
    QStringList FTexts{QString(), QString()};
};
