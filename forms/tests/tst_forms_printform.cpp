#include <QTest>
class tst_FormsPrintForm : public QObject { Q_OBJECT };
QTEST_MAIN(tst_FormsPrintForm)
#include "tst_forms_printform.moc"
