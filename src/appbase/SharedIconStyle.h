// The application's style, wrapped so that each standard icon is built once
// per process. Qt's styles build a standard icon from its image files on
// every request, and every window's menu bar and tool bar asks for their
// extension button's icon when they are made; the wrapped style hands them
// one shared QIcon instead. Everything else goes to the wrapped style.
#pragma once

#include <QHash>
#include <QIcon>
#include <QProxyStyle>

class SharedIconStyle : public QProxyStyle {
  Q_OBJECT

public:
  // Wraps a new instance of the application's current style.
  SharedIconStyle();

  QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
  void polish(QApplication* application) override;
  using QProxyStyle::polish;

  // Makes the application's style a SharedIconStyle over the style it has,
  // once; later calls find it in place. Needs a QApplication.
  static void install();

private:
  mutable QHash<quint64, QIcon> mIcons;
};
