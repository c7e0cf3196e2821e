#include <QTest>
class tst_FormsFamily : public QObject { Q_OBJECT };
QTEST_MAIN(tst_FormsFamily)
#include "tst_forms_family.moc"
