#pragma once
// The main window's status bar: two text panels side by side (150 and 300 pixels wide by
// default), painted plainly, reporting mouse presses with their x position in the bar.
#include <QStringList>
#include <QWidget>
#include <vector>

class TStatusPanels : public QWidget {
    Q_OBJECT
public:
    explicit TStatusPanels(QWidget* parent = nullptr);
    void SetPanelText(int panel, const QString& text);
    QString PanelText(int panel) const;
    int PanelWidth(int panel) const { return FWidths[static_cast<size_t>(panel)]; }
    QSize sizeHint() const override;

signals:
    void Pressed(Qt::MouseButton button, int x);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::vector<int> FWidths{150, 300};
    QStringList FTexts{QString(), QString()};
};
