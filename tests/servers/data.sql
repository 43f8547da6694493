-- The fixture rows, loaded into both servers as they stand: only literals
-- that both read alike (no backslash, dates as plain strings).

INSERT INTO nums VALUES
    (1, 7, 2, 9000000000, 12.5, 2.5),
    (2, -7, 3, -5, -0.25, -1.25),
    (3, 0, -4, 0, 0, 0),
    (4, 15, 4, 1, 3.1416, 0.001),
    (5, NULL, 5, NULL, NULL, NULL),
    (6, 27, NULL, 255, 100, 16),
    (7, -1, -1, -9, -12.3456, -8);

INSERT INTO texts VALUES
    (1, 'Hello', 'hello'),
    (2, 'hello World', 'World'),
    (3, 'Grüße aus Köln', 'ß'),
    (4, '  padded  ', ' '),
    (5, '', 'x'),
    (6, NULL, NULL),
    (7, 'a%b_c', '%'),
    (8, 'O''Brien', ''''),
    (9, 'MiXeD CaSe', 'mixed case');

INSERT INTO times VALUES
    (1, '2004-01-01', '2004-01-01 10:11:12.345678', '10:11:12.5'),
    (2, '2005-01-01', '2005-01-01 00:00:00', '00:00:00'),
    (3, '1999-12-31', '1999-12-31 23:59:59.999999', '23:59:59.999999'),
    (4, '2024-02-29', '2024-02-29 12:00:00', '12:00:00'),
    (5, NULL, NULL, NULL),
    (6, '2000-06-15', '2000-06-15 06:07:08.9', '06:07:08'),
    (7, '2008-12-29', '2008-12-29 18:30:00.05', '18:30:00.05');

INSERT INTO flags VALUES
    (1, 1, TRUE, TRUE),
    (2, 1, TRUE, NULL),
    (3, 2, TRUE, FALSE),
    (4, 2, FALSE, TRUE),
    (5, 3, FALSE, FALSE),
    (6, 4, NULL, NULL),
    (7, 5, NULL, TRUE);

INSERT INTO "People" VALUES
    (1, 'Ada', 10),
    (2, 'Émile', NULL),
    (3, NULL, -3);

INSERT INTO reals VALUES
    (1, -100.125),
    (2, 2.675),
    (3, 0.30000000000000004),
    (4, 1.4142135623730951),
    (5, 0),
    (6, NULL),
    (7, 1e-7),
    (8, 123456789012.345);

INSERT INTO defaults VALUES
    (1, 'one', 1);
