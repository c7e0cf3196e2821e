/*
** LIKE as the server has it: % and _ over Unicode code points, case-sensitive.
** It takes the place of SQLite's LIKE operator, which ignores the case of ASCII
** letters: x LIKE p [ESCAPE e] calls like(p, x [, e]).
**
**   like(p, s [, esc])   1 when s matches the pattern p, else 0 (x LIKE p
**                        ESCAPE esc); a number matches as the server writes it;
**                        a NULL argument gives NULL
**
** Errors: an escape of other than one character fails with "ORA-01425: escape
** character must be character string of length 1"; a pattern ending in the
** escape character with "ORA-01424: missing or illegal character following
** the escape character". The match backtracks only to the last %, so it runs
** in linear time in practice.
*/
#include "ext_p.h"
#include "helpers_p.h"

#include <QList>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace server::ext {

namespace {

struct LikeToken
{
    enum Kind
    {
        Char,
        One,
        Many
    } kind;
    char32_t ch;
};

// Tokenizes a pattern; returns false where the escape character ends it.
bool likeTokens(const std::u32string &pattern, std::optional<char32_t> escape,
                std::vector<LikeToken> &tokens)
{
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char32_t c = pattern[i];
        if (escape && c == *escape) {
            if (++i == pattern.size())
                return false;
            tokens.push_back({LikeToken::Char, pattern[i]});
        } else if (c == U'%') {
            if (tokens.empty() || tokens.back().kind != LikeToken::Many)
                tokens.push_back({LikeToken::Many, 0});
        } else if (c == U'_') {
            tokens.push_back({LikeToken::One, 0});
        } else {
            tokens.push_back({LikeToken::Char, c});
        }
    }
    return true;
}

// Greedy match that backtracks only to the last '%': linear in practice.
bool likeMatch(const std::vector<LikeToken> &tokens, const std::u32string &text)
{
    std::size_t t = 0, s = 0;
    std::size_t starToken = std::u32string::npos, starText = 0;
    while (s < text.size()) {
        if (t < tokens.size() && (tokens[t].kind == LikeToken::One ||
                                  (tokens[t].kind == LikeToken::Char && tokens[t].ch == text[s]))) {
            ++t;
            ++s;
        } else if (t < tokens.size() && tokens[t].kind == LikeToken::Many) {
            starToken = t++;
            starText = s;
        } else if (starToken != std::u32string::npos) {
            t = starToken + 1;
            s = ++starText;
        } else {
            return false;
        }
    }
    while (t < tokens.size() && tokens[t].kind == LikeToken::Many)
        ++t;
    return t == tokens.size();
}

std::u32string toU32(const QString &s)
{
    const QList<uint> ucs4 = s.toUcs4();
    return std::u32string(ucs4.cbegin(), ucs4.cend());
}

void likeFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    std::optional<char32_t> escape;
    if (argc == 3) {
        const std::u32string esc = toU32(valueString(argv[2]));
        if (esc.size() != 1) {
            resultError(ctx, QStringLiteral("ORA-01425: escape character must be character "
                                            "string of length 1"));
            return;
        }
        escape = esc.front();
    }
    std::vector<LikeToken> tokens;
    if (!likeTokens(toU32(serverText(argv[0])), escape, tokens)) {
        resultError(ctx, QStringLiteral("ORA-01424: missing or illegal character following "
                                        "the escape character"));
        return;
    }
    sqlite3_result_int(ctx, likeMatch(tokens, toU32(serverText(argv[1]))) ? 1 : 0);
}

const Function kFunctions[] = {
    {"like", 2, kPure, likeFunc},
    {"like", 3, kPure, likeFunc},
};

} // namespace

bool likeText(const QString &pattern, const QString &text)
{
    std::vector<LikeToken> tokens;
    likeTokens(toU32(pattern), std::nullopt, tokens);
    return likeMatch(tokens, toU32(text));
}

int registerLike(sqlite3 *db, Session *state, const char **failedName)
{
    return registerFunctions(db, kFunctions, state, failedName);
}

} // namespace server::ext
