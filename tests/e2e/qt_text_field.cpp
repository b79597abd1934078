// A Qt text field for the end-to-end tests: a window titled "Champ Qt" with one line of text, the
// characters [START, START + LENGTH) selected, which prints its text on standard output each time
// it changes. Usage: qt_text_field TEXT START LENGTH
#include <QApplication>
#include <QLineEdit>
#include <cstdio>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: qt_text_field TEXT START LENGTH\n");
    return 2;
  }
  QLineEdit field(QString::fromUtf8(argv[1]));
  field.setWindowTitle(QStringLiteral("Champ Qt"));
  field.setMinimumWidth(500);
  QObject::connect(&field, &QLineEdit::textChanged, [](const QString& text) {
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
  });
  field.show();
  field.setSelection(QString::fromUtf8(argv[2]).toInt(), QString::fromUtf8(argv[3]).toInt());
  return QApplication::exec();
}
