#!/usr/bin/env python3
"""Writes the throughput corpus: some 20,000 statements of the kind an
application sends, one after the other, each ended by an empty line (the
stream format of `kestrane -`).

The corpus is the same on every run (a fixed seed and nothing but the
generator's own choices), so numbers taken on different days and machines
measure the same work.

    bench/generate_corpus.py OUTPUT [--statements N] [--seed S] [--no-refusals]

What it holds, roughly in the proportions of an order-processing
application: short lookups by key, reports with joins, grouping, CASE and
date arithmetic, inserts with typed literals, updates and deletes. Every
statement parses and translates through the postgresql builder; through
the mysql builder a small share (about 0.3 %) is refused on purpose
(SIMILAR TO, OFFSET without LIMIT), as in real traffic a few statements use
what the target cannot express. With --no-refusals those constructs are
written in a form MySQL takes, with the same random draws, so the corpus is
otherwise the same statement for statement: the stream mode of the program
stops at the first refused statement and needs this form.

Lines stay short (the stream reader takes lines of up to 255 characters)
and statements stay well under its 4095-character limit.
"""

import argparse
import random
import sys

# Tables with their columns by kind: n numeric, s text, d date/timestamp,
# b boolean-ish flag, k key.
SCHEMA = {
    "customers": {
        "k": ["id"],
        "n": ["credit_limit", "balance", "loyalty_points", "age"],
        "s": ["name", "email", "city", "country", "status", "phone"],
        "d": ["created_at", "birth_date", "last_login"],
        "b": ["is_active", "newsletter"],
    },
    "orders": {
        "k": ["id", "customer_id"],
        "n": ["total", "discount", "shipping_cost", "item_count"],
        "s": ["status", "currency", "channel", "note"],
        "d": ["order_date", "shipped_at", "paid_at"],
        "b": ["is_gift", "is_paid"],
    },
    "order_lines": {
        "k": ["order_id", "product_id"],
        "n": ["quantity", "unit_price", "tax_rate", "line_no"],
        "s": ["comment", "unit"],
        "d": ["created_at"],
        "b": ["is_backordered"],
    },
    "products": {
        "k": ["id", "supplier_id"],
        "n": ["price", "weight", "stock", "rating"],
        "s": ["name", "category", "sku", "description", "color"],
        "d": ["created_at", "discontinued_on"],
        "b": ["is_visible"],
    },
    "employees": {
        "k": ["id", "department_id", "manager_id"],
        "n": ["salary", "bonus", "vacation_days"],
        "s": ["first_name", "last_name", "title", "email"],
        "d": ["hired_on", "left_on", "birth_date"],
        "b": ["is_manager"],
    },
    "departments": {
        "k": ["id", "parent_id"],
        "n": ["budget", "head_count"],
        "s": ["name", "location", "cost_center"],
        "d": ["opened_on"],
        "b": ["is_open"],
    },
    "payments": {
        "k": ["id", "order_id"],
        "n": ["amount", "fee"],
        "s": ["method", "reference", "state"],
        "d": ["paid_at", "settled_at"],
        "b": ["is_refund"],
    },
    "shipments": {
        "k": ["id", "order_id", "warehouse_id"],
        "n": ["parcels", "weight", "cost"],
        "s": ["carrier", "tracking_code", "destination"],
        "d": ["shipped_on", "delivered_on"],
        "b": ["is_express"],
    },
    "events": {
        "k": ["id", "user_id", "session_id"],
        "n": ["duration", "value"],
        "s": ["kind", "source", "page", "referrer"],
        "d": ["occurred_at", "received_at"],
        "b": ["is_bot"],
    },
}
TABLES = list(SCHEMA)

# Natural joins between the tables: (left, right, left column, right column).
JOINS = [
    ("orders", "customers", "customer_id", "id"),
    ("order_lines", "orders", "order_id", "id"),
    ("order_lines", "products", "product_id", "id"),
    ("payments", "orders", "order_id", "id"),
    ("shipments", "orders", "order_id", "id"),
    ("employees", "departments", "department_id", "id"),
    ("employees", "employees", "manager_id", "id"),
    ("events", "customers", "user_id", "id"),
]

WORDS = ["open", "closed", "pending", "shipped", "cancelled", "new", "active", "blocked",
         "Berlin", "Paris", "Lisbon", "Oslo", "New York", "Sao Paulo", "Osaka", "Nairobi",
         "red", "green", "blue", "card", "cash", "transfer", "web", "store", "phone",
         "EUR", "USD", "GBP", "JPY", "gold", "silver", "bronze", "returned", "draft"]
NAMES = ["Alice", "Bob", "Carla", "Dmitri", "Eve", "Farid", "Greta", "Hiro", "Ines", "Jonas",
         "Kemal", "Lena", "Marta", "Nils", "Olga", "Pavel", "Quinn", "Rosa", "Sven", "Tomas"]
INTERVALS = ["1 day", "3 days", "7 days", "30 days", "2 hours", "90 minutes", "1 month",
             "6 months", "1 year", "1 day 12 hours", "2 weeks", "45 seconds"]
DATE_FIELDS = ["year", "month", "day", "hour", "minute", "dow", "doy", "quarter", "week", "epoch"]
TRUNC_FIELDS = ["year", "month", "day", "hour", "minute", "second"]
CHAR_FORMATS = ["YYYY-MM-DD", "YYYY-MM-DD HH24:MI:SS", "DD.MM.YYYY", "HH24:MI", "FMDD FMMonth YYYY",
                "Mon DD, YYYY", "YYYY/MM", "HH12:MI AM", "Dy DD Mon", "YYYY\"w\"MM"]
CAST_TYPES_NUMERIC = ["int", "integer", "int4", "int8", "bigint", "numeric", "decimal", "float8", "smallint"]
CAST_TYPES_TEXT = ["varchar", "text", "char"]


class Generator:
    def __init__(self, seed, refusals=True):
        self.r = random.Random(seed)
        self.refusals = refusals
        self.upper = True

    # -- small pieces --------------------------------------------------------

    def chance(self, p):
        return self.r.random() < p

    def pick(self, items):
        return items[self.r.randrange(len(items))]

    def kw(self, word):
        return word if self.upper else word.lower()

    def integer(self):
        roll = self.r.random()
        if roll < 0.5:
            return str(self.r.randint(0, 100))
        if roll < 0.85:
            return str(self.r.randint(100, 100000))
        return str(self.r.randint(100000, 2000000000))

    def floating(self):
        return "%d.%02d" % (self.r.randint(0, 9999), self.r.randint(0, 99))

    def string(self):
        roll = self.r.random()
        if roll < 0.5:
            return "'%s'" % self.pick(WORDS)
        if roll < 0.7:
            return "'%s'" % self.pick(NAMES)
        if roll < 0.85:
            return "'%s-%05d'" % (self.pick(["SKU", "INV", "TRK", "REF"]), self.r.randint(0, 99999))
        if roll < 0.95:
            return "'%s.%s@example.com'" % (self.pick(NAMES).lower(), self.pick(NAMES).lower())
        return "'it\\'s %s'" % self.pick(WORDS)

    def date_text(self):
        return "%04d-%02d-%02d" % (self.r.randint(1998, 2025), self.r.randint(1, 12), self.r.randint(1, 28))

    def time_text(self):
        return "%02d:%02d:%02d" % (self.r.randint(0, 23), self.r.randint(0, 59), self.r.randint(0, 59))

    def date_literal(self):
        roll = self.r.random()
        if roll < 0.55:
            return "%s '%s'" % (self.kw("DATE"), self.date_text())
        if roll < 0.9:
            return "%s '%s %s'" % (self.kw("TIMESTAMP"), self.date_text(), self.time_text())
        return "%s '%s'" % (self.kw("TIME"), self.time_text())

    def interval(self):
        return "%s '%s'" % (self.kw("INTERVAL"), self.pick(INTERVALS))

    # -- columns in scope ------------------------------------------------------

    def column(self, scope, kind):
        """A column of the given kind from one of the tables in scope, with
        its alias in front when more than one table is in scope."""
        candidates = [(alias, table) for alias, table in scope if SCHEMA[table].get(kind)]
        if not candidates:
            candidates = [(alias, table) for alias, table in scope]
            kind = "k"
        alias, table = self.pick(candidates)
        name = self.pick(SCHEMA[table][kind])
        if len(scope) > 1 or self.chance(0.1):
            return "%s.%s" % (alias, name)
        return name

    # -- expressions by kind ---------------------------------------------------

    def numeric(self, scope, depth=0, aggregate=False):
        roll = self.r.random()
        if depth >= 3 or roll < 0.35:
            return self.column(scope, self.pick(["n", "n", "k"]))
        if roll < 0.5:
            return self.pick([self.integer, self.integer, self.floating])()
        if roll < 0.68:
            op = self.pick(["+", "-", "*", "/", "*", "+", "%"])
            return "%s %s %s" % (self.numeric(scope, depth + 1), op, self.numeric(scope, depth + 1))
        if roll < 0.74:
            return "(%s)" % self.numeric(scope, depth + 1)
        if aggregate and roll < 0.82:
            fn = self.pick(["sum", "avg", "max", "min", "count"])
            if fn == "count" and self.chance(0.5):
                return self.kw("count") + "(*)"
            if fn == "count" and self.chance(0.3):
                return "count(%s %s)" % (self.kw("DISTINCT"), self.column(scope, "k"))
            return "%s(%s)" % (fn, self.numeric(scope, depth + 1))
        if roll < 0.87:
            fn = self.pick(["abs", "round", "coalesce", "ceil", "floor", "trunc", "mod", "greatest",
                            "length", "date_part", "extract", "strpos", "position", "cbrt", "sign"])
            if fn == "round":
                return "round(%s, %d)" % (self.numeric(scope, depth + 1), self.r.randint(0, 3))
            if fn in ("coalesce", "greatest", "mod"):
                return "%s(%s, %s)" % (fn, self.numeric(scope, depth + 1), self.numeric(scope, depth + 1))
            if fn == "trunc":
                return "trunc(%s)" % self.numeric(scope, depth + 1)
            if fn == "length":
                return "%s(%s)" % (self.pick(["length", "char_length"]), self.text(scope, depth + 1))
            if fn == "date_part":
                return "date_part('%s', %s)" % (self.pick(DATE_FIELDS), self.date(scope, depth + 1))
            if fn == "extract":
                return "%s(%s %s %s)" % (self.kw("EXTRACT"), self.pick(DATE_FIELDS), self.kw("FROM"),
                                         self.date(scope, depth + 1))
            if fn == "strpos":
                return "strpos(%s, %s)" % (self.text(scope, depth + 1), self.string())
            if fn == "position":
                return "%s(%s %s %s)" % (self.kw("POSITION"), self.string(), self.kw("IN"),
                                         self.text(scope, depth + 1))
            return "%s(%s)" % (fn, self.numeric(scope, depth + 1))
        if roll < 0.93:
            return "%s(%s %s %s)" % (self.kw("CAST"), self.pick([self.column(scope, "s"), self.numeric(scope, depth + 1)]),
                                     self.kw("AS"), self.pick(CAST_TYPES_NUMERIC))
        if roll < 0.97:
            return "%s::%s" % (self.column(scope, self.pick(["n", "k", "s"])), self.pick(CAST_TYPES_NUMERIC))
        return self.case(scope, depth, self.numeric)

    def text(self, scope, depth=0):
        roll = self.r.random()
        if depth >= 3 or roll < 0.4:
            return self.column(scope, "s")
        if roll < 0.55:
            return self.string()
        if roll < 0.65:
            return "%s || %s" % (self.text(scope, depth + 1), self.pick([self.string(), self.text(scope, depth + 1)]))
        if roll < 0.88:
            fn = self.pick(["upper", "lower", "trim", "substring", "substr", "replace", "lpad", "coalesce",
                            "ltrim", "rtrim", "to_char", "to_char", "to_char", "reverse", "chr"])
            if fn == "trim":
                mode = self.pick(["BOTH", "LEADING", "TRAILING"])
                return "%s(%s ' ' %s %s)" % (self.kw("TRIM"), self.kw(mode), self.kw("FROM"), self.text(scope, depth + 1))
            if fn == "substring":
                if self.chance(0.5):
                    return "%s(%s %s %d %s %d)" % (self.kw("SUBSTRING"), self.text(scope, depth + 1), self.kw("FROM"),
                                                   self.r.randint(1, 5), self.kw("FOR"), self.r.randint(1, 20))
                return "substring(%s, %d, %d)" % (self.text(scope, depth + 1), self.r.randint(1, 5), self.r.randint(1, 20))
            if fn == "substr":
                return "substr(%s, %d, %d)" % (self.text(scope, depth + 1), self.r.randint(1, 5), self.r.randint(1, 20))
            if fn == "replace":
                return "replace(%s, %s, %s)" % (self.text(scope, depth + 1), self.string(), self.string())
            if fn == "lpad":
                return "lpad(%s, %d, '0')" % (self.text(scope, depth + 1), self.r.randint(4, 12))
            if fn == "coalesce":
                return "coalesce(%s, %s)" % (self.text(scope, depth + 1), self.string())
            if fn == "ltrim" or fn == "rtrim":
                if self.chance(0.5):
                    return "%s(%s, 'x')" % (fn, self.text(scope, depth + 1))
                return "%s(%s)" % (fn, self.text(scope, depth + 1))
            if fn == "to_char":
                # A formatted date: the value is a date or a timestamp by its type.
                value = self.pick([
                    lambda: self.date_literal(),
                    lambda: "%s(%s %s %s)" % (self.kw("CAST"), self.column(scope, "d"), self.kw("AS"),
                                              self.pick(["date", "timestamp"])),
                    lambda: "%s::%s" % (self.column(scope, "d"), self.pick(["date", "timestamp"])),
                ])()
                return "to_char(%s, '%s')" % (value, self.pick(CHAR_FORMATS))
            if fn == "chr":
                return "chr(%d)" % self.r.randint(65, 90)
            return "%s(%s)" % (fn, self.text(scope, depth + 1))
        if roll < 0.95:
            return "%s(%s %s %s)" % (self.kw("CAST"), self.numeric(scope, depth + 1), self.kw("AS"), self.pick(CAST_TYPES_TEXT))
        return self.case(scope, depth, self.text)

    def date(self, scope, depth=0):
        roll = self.r.random()
        if depth >= 3 or roll < 0.45:
            return self.column(scope, "d")
        if roll < 0.6:
            return self.date_literal()
        if roll < 0.68:
            return self.kw(self.pick(["current_date", "current_timestamp", "now()", "localtimestamp"]))
        if roll < 0.8:
            return "date_trunc('%s', %s)" % (self.pick(TRUNC_FIELDS), self.column(scope, "d"))
        if roll < 0.9:
            op = self.pick(["+", "-"])
            base = self.pick([lambda: self.column(scope, "d"),
                              lambda: "%s '%s'" % (self.kw("DATE"), self.date_text()),
                              lambda: self.kw("current_date")])()
            return "%s %s %s" % (base, op, self.interval())
        if roll < 0.95:
            return "%s '%s' + %d" % (self.kw("DATE"), self.date_text(), self.r.randint(1, 60))
        return "%s(%s %s %s)" % (self.kw("CAST"), self.column(scope, "s"), self.kw("AS"),
                                 self.pick(["date", "timestamp"]))

    def case(self, scope, depth, result):
        parts = [self.kw("CASE")]
        if self.chance(0.4):
            parts.append(self.column(scope, "s"))
            for _ in range(self.r.randint(1, 3)):
                parts += [self.kw("WHEN"), self.string(), self.kw("THEN"), result(scope, depth + 1)]
        else:
            for _ in range(self.r.randint(1, 3)):
                parts += [self.kw("WHEN"), self.condition(scope, depth + 1), self.kw("THEN"), result(scope, depth + 1)]
        if self.chance(0.8):
            parts += [self.kw("ELSE"), result(scope, depth + 1)]
        parts.append(self.kw("END"))
        return " ".join(parts)

    def comparison(self, scope, depth):
        roll = self.r.random()
        if roll < 0.3:
            return "%s %s %s" % (self.column(scope, self.pick(["k", "n"])), self.pick(["=", "=", "<", ">", "<=", ">=", "<>", "!="]),
                                 self.numeric(scope, depth + 1))
        if roll < 0.45:
            return "%s %s %s" % (self.column(scope, "s"), self.pick(["=", "=", "<>"]), self.string())
        if roll < 0.6:
            return "%s %s %s" % (self.column(scope, "d"), self.pick([">=", "<", ">", "<="]), self.date(scope, depth + 1))
        # BETWEEN binds its bounds loosely (a following OR would not
        # parse), so applications write it in parentheses.
        if roll < 0.67:
            low = self.r.randint(0, 500)
            return "(%s %s%s %d %s %d)" % (self.column(scope, "n"), self.kw("NOT ") if self.chance(0.15) else "",
                                           self.kw("BETWEEN"), low, self.kw("AND"), low + self.r.randint(1, 1000))
        if roll < 0.72:
            first, last = sorted([self.date_text(), self.date_text()])
            typed = self.kw("DATE") + " " if self.chance(0.5) else ""
            return "(%s %s %s '%s' %s %s'%s')" % (self.column(scope, "d"), self.kw("BETWEEN"), self.kw("DATE"), first,
                                                  self.kw("AND"), typed, last)
        if roll < 0.8:
            pattern = self.pick(["'%s%%'" % self.pick(NAMES), "'%%%s%%'" % self.pick(WORDS), "'A_%'"])
            op = self.pick(["LIKE", "LIKE", "ILIKE", "NOT LIKE", "NOT ILIKE"])
            escape = " %s '!'" % self.kw("ESCAPE") if self.chance(0.05) else ""
            return "%s %s %s%s" % (self.text(scope, depth + 1), self.kw(op), pattern, escape)
        if roll < 0.87:
            return "%s %s" % (self.column(scope, self.pick(["s", "d", "n"])), self.kw(self.pick(["IS NULL", "IS NOT NULL"])))
        if roll < 0.92:
            return "%s %s" % (self.column(scope, "b"), self.kw(self.pick(["IS TRUE", "IS FALSE", "IS NOT TRUE", "= TRUE", "= FALSE"])))
        if roll < 0.95:
            return "%s %s %s" % (self.column(scope, "s"), self.pick(["~", "~*", "!~"]),
                                 self.pick(["'^[A-Z]'", "'[0-9]+$'", "'^%s'" % self.pick(WORDS)]))
        if roll < 0.97:
            return "%s %s %s" % (self.column(scope, "n"), self.kw("IS DISTINCT FROM"), self.numeric(scope, depth + 1))
        if roll < 0.9975:
            return "date_part('%s', %s) = %d" % (self.pick(["year", "month"]), self.column(scope, "d"),
                                                 self.r.randint(1, 12))
        # What MySQL cannot express: a few statements in the corpus are refused.
        return "%s %s %s" % (self.column(scope, "s"), self.kw("SIMILAR TO" if self.refusals else "LIKE"), "'%(a|b)%'")

    def condition(self, scope, depth=0):
        roll = self.r.random()
        if depth >= 2 or roll < 0.55:
            return self.comparison(scope, depth)
        if roll < 0.8:
            return "%s %s %s" % (self.condition(scope, depth + 1), self.kw("AND"), self.condition(scope, depth + 1))
        if roll < 0.92:
            return "(%s %s %s)" % (self.condition(scope, depth + 1), self.kw("OR"), self.condition(scope, depth + 1))
        return "%s (%s)" % (self.kw("NOT"), self.condition(scope, depth + 1))

    def value_of_kind(self, scope, kind, depth=0):
        if kind == "n" or kind == "k":
            return self.numeric(scope, depth)
        if kind == "s":
            return self.text(scope, depth)
        if kind == "d":
            return self.date(scope, depth)
        return self.pick([self.kw("TRUE"), self.kw("FALSE")])

    # -- statements --------------------------------------------------------------

    def alias_for(self, table, used):
        base = "".join(part[0] for part in table.split("_"))
        alias = base
        n = 2
        while alias in used:
            alias = "%s%d" % (base, n)
            n += 1
        used.add(alias)
        return alias

    def from_clause(self):
        """The FROM clause and the tables it brings into scope."""
        used = set()
        roll = self.r.random()
        if roll < 0.45:
            table = self.pick(TABLES)
            if self.chance(0.4):
                alias = self.alias_for(table, used)
                return "%s %s%s" % (self.kw("FROM"), table, self.pick([" ", " %s " % self.kw("AS")]) + alias), [(alias, table)]
            return "%s %s" % (self.kw("FROM"), table), [(table, table)]
        joins = self.r.sample(JOINS, self.r.randint(1, 3)) if roll < 0.95 else []
        first = joins[0][0] if joins else self.pick(TABLES)
        first_alias = self.alias_for(first, used)
        scope = [(first_alias, first)]
        pieces = ["%s %s %s" % (self.kw("FROM"), first, first_alias)]
        if not joins:
            # An old-style join: two tables, the condition goes to WHERE.
            other = self.pick(TABLES)
            other_alias = self.alias_for(other, used)
            scope.append((other_alias, other))
            pieces[0] += ", %s %s" % (other, other_alias)
            return " ".join(pieces), scope
        for left, right, left_column, right_column in joins:
            # Join the other table of the pair to the one in scope; a pair
            # with neither in scope joins its right table to the first one.
            anchor = next((a for a, t in scope if t == left), None)
            if anchor is not None:
                target, a_col, t_col = right, left_column, right_column
            else:
                anchor = next((a for a, t in scope if t == right), None)
                if anchor is not None:
                    target, a_col, t_col = left, right_column, left_column
                else:
                    anchor, target, a_col, t_col = first_alias, right, "id", right_column
            alias = self.alias_for(target, used)
            kind = self.pick(["JOIN", "JOIN", "INNER JOIN", "LEFT JOIN", "LEFT OUTER JOIN", "RIGHT JOIN", "FULL JOIN"])
            if self.chance(0.08):
                pieces.append("%s %s %s %s (%s)" % (self.kw(kind), target, alias, self.kw("USING"), t_col))
            elif self.chance(0.03):
                pieces.append("%s %s %s" % (self.kw("CROSS JOIN"), target, alias))
            else:
                cond = "%s.%s = %s.%s" % (alias, t_col, anchor, a_col)
                if self.chance(0.15):
                    cond += " %s %s" % (self.kw("AND"), self.comparison(scope + [(alias, target)], 1))
                pieces.append("%s %s %s %s %s" % (self.kw(kind), target, alias, self.kw("ON"), cond))
            scope.append((alias, target))
        return " ".join(pieces), scope

    def select(self):
        from_clause, scope = self.from_clause()
        grouped = self.chance(0.22)
        clauses = []
        head = self.kw("SELECT")
        if self.chance(0.07):
            head += " " + self.kw("DISTINCT")
        items = []
        group_columns = []
        if grouped:
            for _ in range(self.r.randint(1, 2)):
                column = self.column(scope, self.pick(["s", "k", "d"]))
                if column not in group_columns:
                    group_columns.append(column)
            items += group_columns
            for _ in range(self.r.randint(1, 3)):
                item = self.numeric(scope, 1, aggregate=True)
                if not any(item.startswith(f) for f in ("sum(", "avg(", "max(", "min(", "count(", "COUNT(")):
                    item = "%s(%s)" % (self.pick(["sum", "max", "min", "avg"]), item)
                items.append("%s %s %s" % (item, self.kw("AS"), self.pick(["total", "amount", "n", "average", "best", "worst"])
                                           + str(len(items))))
        elif self.chance(0.12):
            items.append(self.pick(["*", "%s.*" % scope[0][0]]))
        else:
            for _ in range(self.r.randint(1, 6)):
                kind = self.pick(["k", "n", "s", "s", "d", "n", "expr"])
                if kind == "expr":
                    item = self.pick([self.numeric, self.text, self.date])(scope, 1)
                elif kind == "k":
                    item = self.column(scope, "k")
                else:
                    item = self.value_of_kind(scope, kind, 1 if self.chance(0.6) else 2)
                if self.chance(0.35):
                    alias = self.pick(["label", "value", "amount", "day", "name", "total", "created", "code", "display"])
                    alias = '"%s %d"' % (alias.title(), len(items)) if self.chance(0.1) else "%s%d" % (alias, len(items))
                    item += " %s %s" % (self.kw("AS"), alias)
                items.append(item)
        clauses.append(head + " " + ", ".join(items))
        clauses.append(from_clause)
        if self.chance(0.8) or len(scope) == 2 and "," in from_clause:
            where = self.condition(scope)
            if len(scope) == 2 and "," in from_clause:
                where = "%s.id = %s.id %s %s" % (scope[0][0], scope[1][0], self.kw("AND"), where)
            clauses.append(self.kw("WHERE") + " " + where)
        if grouped:
            clauses.append(self.kw("GROUP BY") + " " + ", ".join(group_columns))
            if self.chance(0.4):
                clauses.append("%s %s(*) > %d" % (self.kw("HAVING"), self.kw("count"), self.r.randint(1, 20)))
        if self.chance(0.4):
            orders = []
            for _ in range(self.r.randint(1, 2)):
                target = self.column(scope, self.pick(["k", "d", "n", "s"])) if not grouped else self.pick(group_columns)
                direction = self.pick(["", " " + self.kw("ASC"), " " + self.kw("DESC"), " " + self.kw("DESC")])
                orders.append(target + direction)
            clauses.append(self.kw("ORDER BY") + " " + ", ".join(orders))
        roll = self.r.random()
        if roll < 0.3:
            clauses.append("%s %d" % (self.kw("LIMIT"), self.pick([1, 10, 20, 25, 50, 100, 1000])))
        elif roll < 0.4:
            clauses.append("%s %d %s %d" % (self.kw("LIMIT"), self.pick([10, 20, 50]), self.kw("OFFSET"),
                                            self.r.randint(0, 50) * 10))
        elif roll < 0.402:
            offset = "%s %d" % (self.kw("OFFSET"), self.r.randint(1, 50) * 10)
            clauses.append(offset if self.refusals else "%s 100 %s" % (self.kw("LIMIT"), offset))
        return clauses

    def lookup(self):
        """The most common statement of all: one row or a few by key."""
        table = self.pick(TABLES)
        scope = [(table, table)]
        columns = self.r.sample(SCHEMA[table]["s"] + SCHEMA[table]["n"] + SCHEMA[table]["d"], self.r.randint(1, 4))
        clauses = ["%s %s" % (self.kw("SELECT"), ", ".join(columns)),
                   "%s %s" % (self.kw("FROM"), table),
                   "%s %s = %s" % (self.kw("WHERE"), self.pick(SCHEMA[table]["k"]), self.integer())]
        if self.chance(0.3):
            clauses[-1] += " %s %s" % (self.kw("AND"), self.comparison(scope, 2))
        if self.chance(0.2):
            clauses.append("%s 1" % self.kw("LIMIT"))
        return clauses

    def insert(self):
        table = self.pick(TABLES)
        scope = [(table, table)]
        kinds = ["k", "n", "s", "d", "b"]
        columns = []
        for kind in kinds:
            for name in SCHEMA[table].get(kind, []):
                if self.chance(0.55):
                    columns.append((name, kind))
        if not columns:
            columns = [(SCHEMA[table]["k"][0], "k")]
        values = []
        for name, kind in columns:
            roll = self.r.random()
            if roll < 0.05:
                values.append(self.kw("DEFAULT"))
            elif roll < 0.1:
                values.append(self.kw("NULL"))
            elif kind == "k":
                values.append(self.integer())
            elif kind == "n":
                values.append(self.pick([self.integer, self.floating])() if self.chance(0.85) else self.numeric(scope, 2))
            elif kind == "s":
                values.append(self.string() if self.chance(0.8) else
                              self.pick(["upper(%s)", "lower(%s)", "%s || '-01'", "trim(%s)"]) % self.string())
            elif kind == "d":
                values.append(self.pick([self.date_literal, lambda: self.kw("current_timestamp"),
                                         lambda: "%s + %s" % (self.kw("current_date"), self.interval()),
                                         lambda: "'%s'" % self.date_text()])())
            else:
                values.append(self.pick([self.kw("TRUE"), self.kw("FALSE")]))
        return ["%s %s (%s)" % (self.kw("INSERT INTO"), table, ", ".join(n for n, _ in columns)),
                "%s (%s)" % (self.kw("VALUES"), ", ".join(values))]

    def update(self):
        table = self.pick(TABLES)
        scope = [(table, table)]
        sets = []
        for _ in range(self.r.randint(1, 4)):
            kind = self.pick(["n", "s", "d", "b"])
            name = self.pick(SCHEMA[table][kind])
            if any(s.startswith(name + " ") for s in sets):
                continue
            if kind == "n" and self.chance(0.5):
                value = "%s %s %s" % (name, self.pick(["+", "-", "*"]), self.pick([self.integer, self.floating])())
            elif kind == "d" and self.chance(0.5):
                value = self.pick([self.kw("current_timestamp"), "now()", "%s + %s" % (self.kw("current_date"), self.interval())])
            else:
                value = self.value_of_kind(scope, kind, 2)
            sets.append("%s = %s" % (name, value))
        if not sets:
            sets.append("%s = %s" % (SCHEMA[table]["n"][0] if "n" in SCHEMA[table] else "id", self.integer()))
        clauses = ["%s %s" % (self.kw("UPDATE"), table), "%s %s" % (self.kw("SET"), ", ".join(sets))]
        if self.chance(0.7):
            clauses.append("%s %s = %s" % (self.kw("WHERE"), self.pick(SCHEMA[table]["k"]), self.integer()))
        else:
            clauses.append("%s %s" % (self.kw("WHERE"), self.condition(scope)))
        return clauses

    def delete(self):
        table = self.pick(TABLES)
        scope = [(table, table)]
        if self.chance(0.5):
            return ["%s %s" % (self.kw("DELETE FROM"), table),
                    "%s %s = %s" % (self.kw("WHERE"), self.pick(SCHEMA[table]["k"]), self.integer())]
        return ["%s %s" % (self.kw("DELETE FROM"), table), "%s %s" % (self.kw("WHERE"), self.condition(scope))]

    def statement(self):
        self.upper = self.chance(0.75)
        roll = self.r.random()
        if roll < 0.25:
            clauses = self.lookup()
        elif roll < 0.58:
            clauses = self.select()
        elif roll < 0.78:
            clauses = self.insert()
        elif roll < 0.92:
            clauses = self.update()
        else:
            clauses = self.delete()
        if self.chance(0.03):
            clauses.insert(0, "-- %s" % self.pick(["nightly report", "from the shop front", "audit", "batch job 7"]))
        elif self.chance(0.02):
            clauses[0] = "/* %s */ %s" % (self.pick(["hint", "app=shop", "trace 42"]), clauses[0])
        text = "\n".join(wrap(clause) for clause in clauses)
        if self.chance(0.3):
            text += ";"
        return text


def wrap(clause, width=100):
    """Breaks a clause into lines of at most about `width` characters, at
    blanks outside quotes, so that no line comes near the stream reader's
    255-character limit."""
    if len(clause) <= width:
        return clause
    lines = []
    start = 0
    last_break = -1
    quote = None
    i = 0
    while i < len(clause):
        c = clause[i]
        if quote:
            if c == "\\":
                i += 2
                continue
            if c == quote:
                quote = None
        elif c in "'\"":
            quote = c
        elif c == " ":
            last_break = i
        if i - start >= width and last_break > start:
            lines.append(clause[start:last_break])
            start = last_break + 1
            last_break = -1
        i += 1
    lines.append(clause[start:])
    return "\n  ".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("output")
    parser.add_argument("--statements", type=int, default=20000)
    parser.add_argument("--seed", type=int, default=20050304)
    parser.add_argument("--no-refusals", action="store_true",
                        help="write what MySQL cannot express in a form it can")
    args = parser.parse_args()
    generator = Generator(args.seed, refusals=not args.no_refusals)
    with open(args.output, "w", encoding="ascii", newline="\n") as out:
        for _ in range(args.statements):
            statement = generator.statement()
            assert "\n\n" not in statement and len(statement) < 4000
            assert all(len(line) < 250 for line in statement.split("\n"))
            out.write(statement)
            out.write("\n\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
