-- The fixture tables of the server suite, MariaDB's side: the tables of
-- schema_postgresql.sql in MariaDB's types (DATETIME for TIMESTAMP, whose
-- MariaDB form would follow the session's time zone; BOOLEAN is TINYINT).

CREATE TABLE nums (
    id INTEGER PRIMARY KEY,
    i INTEGER,
    j INTEGER,
    big BIGINT,
    n DECIMAL(12, 4),
    f DOUBLE
);

CREATE TABLE texts (
    id INTEGER PRIMARY KEY,
    s VARCHAR(200),
    t VARCHAR(200)
);

CREATE TABLE times (
    id INTEGER PRIMARY KEY,
    d DATE,
    ts DATETIME(6),
    tm TIME(6)
);

CREATE TABLE flags (
    id INTEGER PRIMARY KEY,
    g INTEGER,
    b BOOLEAN,
    c BOOLEAN
);

CREATE TABLE `People` (
    `Id` INTEGER PRIMARY KEY,
    `First Name` VARCHAR(200),
    `select` INTEGER
);

CREATE TABLE reals (
    id INTEGER PRIMARY KEY,
    f DOUBLE
);

CREATE TABLE defaults (
    id INTEGER PRIMARY KEY,
    label VARCHAR(200) DEFAULT 'none',
    amount INTEGER DEFAULT 42
);

-- The suite's user, as on PostgreSQL: rows only.
CREATE USER 'kestrane'@'127.0.0.1';
GRANT SELECT, INSERT, UPDATE, DELETE ON kestrane.* TO 'kestrane'@'127.0.0.1';

-- data.sql names "People" as PostgreSQL does; in this session only, double
-- quotes delimit names.
SET SESSION sql_mode = CONCAT(@@sql_mode, ',ANSI_QUOTES');
