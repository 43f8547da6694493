-- The fixture tables of the server suite, PostgreSQL's side; the MariaDB
-- side (schema_mariadb.sql) declares the same tables with the same names,
-- and data.sql fills both.

-- Numbers of every kind: negative values, zeros, NULLs.
CREATE TABLE nums (
    id INTEGER PRIMARY KEY,
    i INTEGER,
    j INTEGER,
    big BIGINT,
    n NUMERIC(12, 4),
    f DOUBLE PRECISION
);

-- Texts: letter case, blanks, non-ASCII letters, LIKE's wildcards, a quote.
CREATE TABLE texts (
    id INTEGER PRIMARY KEY,
    s TEXT,
    t TEXT
);

-- Dates and times: fractional seconds, a leap day, the ends of ISO years.
CREATE TABLE times (
    id INTEGER PRIMARY KEY,
    d DATE,
    ts TIMESTAMP(6),
    tm TIME(6)
);

-- Booleans in groups: all true, mixed, all false, all NULL.
CREATE TABLE flags (
    id INTEGER PRIMARY KEY,
    g INTEGER,
    b BOOLEAN,
    c BOOLEAN
);

-- Names that need quoting: letter case, a blank, a keyword.
CREATE TABLE "People" (
    "Id" INTEGER PRIMARY KEY,
    "First Name" TEXT,
    "select" INTEGER
);

-- Doubles whose decimals PostgreSQL rounds or keeps otherwise than a
-- binary value suggests: halves at the last place, 17 significant digits.
CREATE TABLE reals (
    id INTEGER PRIMARY KEY,
    f DOUBLE PRECISION
);

-- Columns with defaults, for INSERT ... DEFAULT.
CREATE TABLE defaults (
    id INTEGER PRIMARY KEY,
    label TEXT DEFAULT 'none',
    amount INTEGER DEFAULT 42
);

-- The suite runs its statements as a user that may read and change rows and
-- nothing else: a translation that let text become SQL code cannot drop or
-- alter the fixture.
CREATE ROLE kestrane LOGIN;
GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO kestrane;
