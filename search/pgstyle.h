#pragma once

// Whether a search dialog offers only its grid or also the word search.
enum pgStyle
{
    pgSingle = 0,
    pgWordSearch = 1
};
