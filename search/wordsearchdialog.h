#pragma once

#include "db/fieldtype.h"
#include "search/searchdialog.h"
#include "search/searchsql.h"

#include <QHash>

class QAction;
class QComboBox;
class QFrame;
class QLineEdit;
class QRadioButton;

namespace search {

class SearchGrid;

// What the three word-search dialogs share: the search panel (column list,
// operator list, word box, case buttons), the query text with its two
// markers, the filter line, the title-click sort, and the menus: the form's
// (search, OK, Cancela) and the word box's (search on Enter). Each dialog
// lays the panel out, adds its grid and search button, and decides what a
// search that finds one row does.
class WordSearchDialog : public SearchDialog
{
    Q_OBJECT
public:
    explicit WordSearchDialog(QWidget *parent = nullptr);

    // Operator entries in the order of the operator list of the newer dialogs.
    static QStringList operatorEntries();

    QString Predicado(const QString &operador, const QString &valor) const
    {
        return search::Predicado(operador, valor);
    }

    CaseMode caseMode() const;
    bool wordSearchMode() const { return m_wordSearch; }
    db::Query *query() const { return Query; }

protected:
    // Lays the dialog out: toolbar, search panel, then `grid` filling the
    // rest; the tab order runs through the panel into the grid.
    void placeBelowSearchPanel(QWidget *grid);

    QFrame *Panel1;
    QComboBox *ComboBox1;
    QComboBox *ComboBox2;
    QLineEdit *Word_Search;
    QRadioButton *RadioMaiuscula;
    QRadioButton *RadioMinuscula;
    QRadioButton *RadioIdentico;
    db::Query *Query;
    QMenu *PopupMenu1;
    QAction *Pesquisar1;
    QAction *OK1;
    QAction *Cancela1;
    QMenu *PopupMenu2;
    QAction *Localizar1;

    // Builds the menus; the search entry of the form's menu is captioned
    // `searchCaption`.
    void buildMenus(const QString &searchCaption);
    void setWordSearchMode(bool on) { m_wordSearch = on; }

    // `lines` with the filter line built from the column list, the case
    // buttons, the operator list and the word box.
    QStringList withWordFilter(const QStringList &lines) const;
    // Puts `lines` into the query and opens it.
    void reopen(const QStringList &lines);
    // Rewrites the filter line and reopens the query under the hourglass.
    void searchWord();
    // Rewrites the ordering line to the column's name and reopens the query.
    void sortByColumn(const QString &fieldName);
    // Fills the column list with the query's column names.
    void fillColumnList();
    void selectDefaults(int defaultField, int defaultOperator);
    // The number of rows found, counting no further than two.
    int countFound() const;
    void focusGrid(SearchGrid *grid);

private:
    // The column types as of the last open that succeeded: a failed search
    // closes the query, and the next search still knows its date columns.
    void noteColumnTypes();

    bool m_wordSearch = false;
    QHash<QString, db::FieldType> m_columnTypes;
};

} // namespace search
