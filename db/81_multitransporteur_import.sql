-- The multi-carrier import's functions, created or replaced: charge.sql
-- loads them after 80_multitransporteur.sql, and miseajour.sql replaces them
-- in a database built before their last change.

-- What two imports may create at once, a round of a carrier, its open
-- batch, an address, is created under a lock held to the end of the
-- creating transaction: the other import, waiting for it, then finds what
-- the first committed. A round's lock goes by its carrier and its name,
-- so that it is taken before the round exists; an address's by its texts,
-- in 1,024 shares (a file of many new addresses holds at most that many
-- locks). Every path takes them by these functions. An import file takes
-- the locks its rows may need before its first row, in the order of their
-- keys (verrouille_adresses, then verrouille_tournees): two files that
-- need the same ones queue, and none waits, holding some, for another
-- that waits for it. A lock already held is taken again without waiting.

CREATE OR REPLACE FUNCTION exp.cle_tournee(idtransporteur integer, nom text) RETURNS integer
    LANGUAGE sql IMMUTABLE PARALLEL SAFE
    SET search_path = exp, public, pg_temp
AS $$ SELECT hashtext($1::text || ':' || $2) $$;

CREATE OR REPLACE FUNCTION exp.verrouille_tournee(idtransporteur integer, nom text) RETURNS void
    LANGUAGE sql VOLATILE
    SET search_path = exp, public, pg_temp
AS $$ SELECT pg_advisory_xact_lock(hashtext('exp.tournee'), exp.cle_tournee($1, $2)) $$;

-- The eleven texts of an address, in the order of the columns of
-- exp.adresse.
CREATE OR REPLACE FUNCTION exp.cle_adresse(textes text[]) RETURNS integer
    LANGUAGE sql STABLE PARALLEL SAFE
    SET search_path = exp, public, pg_temp
AS $$ SELECT hashtext(array_to_string($1, E'\x1f', '')) & 1023 $$;

CREATE OR REPLACE FUNCTION exp.verrouille_adresse(textes text[]) RETURNS void
    LANGUAGE sql VOLATILE
    SET search_path = exp, public, pg_temp
AS $$ SELECT pg_advisory_xact_lock(hashtext('exp.adresse'), exp.cle_adresse($1)) $$;

-- The round of that name of the carrier, the oldest when there are
-- several; inserted, under the round's lock, when there is none. NULL when
-- the database keeps no row for the insertion.
CREATE OR REPLACE FUNCTION exp.tournee_de(idtransporteur integer, nom text) RETURNS integer
    LANGUAGE plpgsql VOLATILE
    SET search_path = exp, public, pg_temp
AS $$
DECLARE
    trouvee integer;
BEGIN
    SELECT t.id INTO trouvee FROM exp.tournee t
     WHERE t.nom = tournee_de.nom AND t.idtransporteur = tournee_de.idtransporteur ORDER BY t.id LIMIT 1;
    IF trouvee IS NOT NULL THEN
        RETURN trouvee;
    END IF;
    PERFORM exp.verrouille_tournee(tournee_de.idtransporteur, tournee_de.nom);
    -- A snapshot taken after the lock: the round of the import that held it.
    INSERT INTO exp.tournee(nom, idtransporteur)
    SELECT tournee_de.nom, tournee_de.idtransporteur
     WHERE NOT EXISTS (SELECT 1 FROM exp.tournee t
                        WHERE t.nom = tournee_de.nom AND t.idtransporteur = tournee_de.idtransporteur)
    RETURNING id INTO trouvee;
    IF trouvee IS NULL THEN
        SELECT t.id INTO trouvee FROM exp.tournee t
         WHERE t.nom = tournee_de.nom AND t.idtransporteur = tournee_de.idtransporteur ORDER BY t.id LIMIT 1;
    END IF;
    RETURN trouvee;
END;
$$;

-- The oldest address of those eleven texts (see cle_adresse), NULL when
-- there is none: compared column by column, each comparison stopping at the
-- first that differs.
CREATE OR REPLACE FUNCTION exp.adresse_trouvee(textes text[]) RETURNS integer
    LANGUAGE sql STABLE
    SET search_path = exp, public, pg_temp
AS $$
    SELECT a.id FROM exp.adresse a
     WHERE (a.nom, a.ligne1, a.ligne2, a.ligne3, a.codepostal, a.ville, a.pays, a.tag, a.contact_nom,
            a.contact_telephone, a.contact_email)
         = ($1[1], $1[2], $1[3], $1[4], $1[5], $1[6], $1[7], $1[8], $1[9], $1[10], $1[11])
     ORDER BY a.id LIMIT 1
$$;

-- The address of those eleven texts, the oldest when there are several;
-- inserted, under the address's lock, when there is none. NULL when the
-- database stores other texts than those given (a trigger, a column that
-- cuts).
CREATE OR REPLACE FUNCTION exp.adresse_de(textes text[]) RETURNS integer
    LANGUAGE plpgsql VOLATILE
    SET search_path = exp, public, pg_temp
AS $$
DECLARE
    trouvee integer := exp.adresse_trouvee(textes);
BEGIN
    IF trouvee IS NOT NULL THEN
        RETURN trouvee;
    END IF;
    PERFORM exp.verrouille_adresse(textes);
    -- A snapshot taken after the lock: the address of the import that held
    -- it.
    INSERT INTO exp.adresse(nom, ligne1, ligne2, ligne3, codepostal, ville, pays, tag, contact_nom,
                            contact_telephone, contact_email)
    SELECT textes[1], textes[2], textes[3], textes[4], textes[5], textes[6], textes[7], textes[8], textes[9],
           textes[10], textes[11]
     WHERE exp.adresse_trouvee(textes) IS NULL
    RETURNING id INTO trouvee;
    IF trouvee IS NULL THEN
        -- The other import's, committed while this one waited.
        RETURN exp.adresse_trouvee(textes);
    END IF;
    -- The row inserted, as stored.
    RETURN (SELECT a.id FROM exp.adresse a WHERE a.id = trouvee AND ARRAY[a.nom, a.ligne1, a.ligne2, a.ligne3,
                   a.codepostal, a.ville, a.pays, a.tag, a.contact_nom, a.contact_telephone,
                   a.contact_email]::text[] = textes);
END;
$$;

-- The address of base.adresse that no site holds with those eight texts
-- (nom, ligne1, ligne2, ligne3, codepostal, ville, pays, tag), the oldest
-- when there are several; inserted, under the lock of its texts, when
-- there is none. NULL when the database stores other texts than those
-- given.
CREATE OR REPLACE FUNCTION base.adresse_libre_de(textes text[]) RETURNS integer
    LANGUAGE plpgsql VOLATILE
    SET search_path = base, public, pg_temp
AS $$
DECLARE
    trouvee integer;
BEGIN
    FOR essai IN 1..2 LOOP
        SELECT a.id INTO trouvee FROM base.adresse a LEFT JOIN base.site s ON s.idadresse = a.id
         WHERE s.id IS NULL
           AND ARRAY[a.nom, a.ligne1, a.ligne2, a.ligne3, a.codepostal, a.ville, a.pays, a.tag]::text[] = textes
         ORDER BY a.id LIMIT 1;
        IF trouvee IS NOT NULL OR essai = 2 THEN
            RETURN trouvee;
        END IF;
        PERFORM pg_advisory_xact_lock(hashtext('base.adresse'), exp.cle_adresse(textes));
        INSERT INTO base.adresse(nom, ligne1, ligne2, ligne3, codepostal, ville, pays, tag)
        SELECT textes[1], textes[2], textes[3], textes[4], textes[5], textes[6], textes[7], textes[8]
         WHERE NOT EXISTS (SELECT 1 FROM base.adresse a LEFT JOIN base.site s ON s.idadresse = a.id
                            WHERE s.id IS NULL AND ARRAY[a.nom, a.ligne1, a.ligne2, a.ligne3, a.codepostal,
                                  a.ville, a.pays, a.tag]::text[] = textes);
    END LOOP;
END;
$$;

-- Before the first row of a file: the locks of the addresses its rows
-- name that do not exist yet (eleven texts each, one address after the
-- other), in the order of their keys.
CREATE OR REPLACE FUNCTION exp.verrouille_adresses(textes text[]) RETURNS void
    LANGUAGE plpgsql VOLATILE
    SET search_path = exp, public, pg_temp
AS $$
DECLARE
    cle integer;
BEGIN
    -- The texts gathered address by address at once: an element of a
    -- large array of texts is found by walking the array from its start.
    FOR cle IN
        WITH demandees AS (SELECT array_agg(t ORDER BY n) AS a FROM unnest(textes) WITH ORDINALITY AS u(t, n)
                            GROUP BY (n - 1) / 11)
        SELECT DISTINCT exp.cle_adresse(d.a) FROM demandees d
         WHERE NOT EXISTS (SELECT 1 FROM exp.adresse x WHERE ARRAY[x.nom, x.ligne1, x.ligne2, x.ligne3, x.codepostal,
                                  x.ville, x.pays, x.tag, x.contact_nom, x.contact_telephone, x.contact_email]::text[]
                                = d.a)
         ORDER BY 1
    LOOP
        PERFORM pg_advisory_xact_lock(hashtext('exp.adresse'), cle);
    END LOOP;
END;
$$;

-- Before the first row of a file: the locks of the rounds of that carrier
-- its rows name, in the order of their keys, whether the rounds and their
-- open batches exist or not: a round whose batch a closing closes while
-- the file is imported gets its next batch from the file.
CREATE OR REPLACE FUNCTION exp.verrouille_tournees(idtransporteur integer, noms text[]) RETURNS void
    LANGUAGE plpgsql VOLATILE
    SET search_path = exp, public, pg_temp
AS $$
DECLARE
    cle integer;
BEGIN
    FOR cle IN SELECT DISTINCT exp.cle_tournee(verrouille_tournees.idtransporteur, n) FROM unnest(noms) AS n ORDER BY 1
    LOOP
        PERFORM pg_advisory_xact_lock(hashtext('exp.tournee'), cle);
    END LOOP;
END;
$$;

-- The id of the round's open batch, the oldest when it has several; a batch
-- is opened when the round has none, under the round's lock. Where a batch
-- is open, nothing waits. NULL when the database gives no batch back for
-- the insertion.
CREATE OR REPLACE FUNCTION exp.consignation_ouverte(idtournee integer) RETURNS integer
    LANGUAGE plpgsql VOLATILE
    SET search_path = exp, public, pg_temp
AS $$
DECLARE
    lot integer;
BEGIN
    SELECT c.id INTO lot FROM exp.consignation c
     WHERE c.datecloture IS NULL AND c.idtournee = consignation_ouverte.idtournee
     ORDER BY c.id LIMIT 1;
    IF lot IS NULL THEN
        PERFORM exp.verrouille_tournee(t.idtransporteur, t.nom) FROM exp.tournee t
          WHERE t.id = consignation_ouverte.idtournee;
        -- A snapshot taken after the lock: the batch of the import that held it.
        SELECT c.id INTO lot FROM exp.consignation c
         WHERE c.datecloture IS NULL AND c.idtournee = consignation_ouverte.idtournee
         ORDER BY c.id LIMIT 1;
        IF lot IS NULL THEN
            INSERT INTO exp.consignation(idtournee) VALUES (consignation_ouverte.idtournee) RETURNING id INTO lot;
        END IF;
    END IF;
    RETURN lot;
END;
$$;

-- One handling unit of an import row stored as the order form stores an
-- order of one unit: on the round's open batch (found, or opened when the
-- round has none), under the batch's shared write lock that a closing
-- takes exclusive first, grouped onto the newest order of that batch with
-- the same addresses and "port dû", or on a new order. A batch found
-- closed once the lock is held sends the unit to the round's next open
-- batch; three times in a row is an error. Each statement reads after the
-- lock, with a snapshot of its own. No EXCEPTION block: the unit, its
-- order's lock and the order's update belong to the caller's savepoint.
-- instructions and message: NULL when the file has no such column; a
-- grouped order takes them only where it has none yet. Gives the order and
-- the lines the import logs, one a line.
CREATE OR REPLACE FUNCTION exp.importe_um(idexpedition integer, iddestination integer, idtournee integer, portdu boolean,
                               contreremboursement bigint, valeurdeclaree bigint, instructions text, message text,
                               poids integer, marchandise text, operateur text, codebarres text,
                               OUT idot integer, OUT journal text)
    LANGUAGE plpgsql VOLATILE
    SET search_path = exp, public, pg_temp
    -- Its lookups go by index: inside a file's transaction the orders grow
    -- with every row while the statistics (a new database's: empty) do
    -- not, and a plan made on them would read the whole table each time.
    SET enable_seqscan = off
AS $$
DECLARE
    lot integer;
    ouvert boolean;
BEGIN
    FOR essai IN 1..3 LOOP
        lot := exp.consignation_ouverte(importe_um.idtournee);
        PERFORM pg_advisory_xact_lock_shared(hashtext('exp.consignation'), lot);
        SELECT c.datecloture IS NULL INTO ouvert FROM exp.consignation c WHERE c.id = lot;
        IF ouvert THEN
            -- Locked as its update will lock it, so that a concurrent
            -- deletion cannot leave the unit without its order.
            SELECT o.id INTO idot FROM exp.ot o
             WHERE o.idadresseexpedition = importe_um.idexpedition
               AND o.idadressedestination = importe_um.iddestination
               AND o.idconsignation = lot AND o.portdu = importe_um.portdu
             ORDER BY o.id DESC LIMIT 1
               FOR NO KEY UPDATE;
            IF idot IS NOT NULL THEN
                journal := concat_ws(E'\n', journal, 'Groupage sur l''ordre de transport d''id ' || idot);
                -- The unit before the order's update, in one savepoint (see
                -- ot::insert).
                INSERT INTO exp.um(idot, poids, marchandise, operateur, codebarres)
                VALUES (idot, importe_um.poids, importe_um.marchandise, importe_um.operateur, importe_um.codebarres);
                UPDATE exp.ot o
                   SET valeurdeclaree = COALESCE(o.valeurdeclaree, 0) + COALESCE(importe_um.valeurdeclaree, 0),
                       contreremboursement = COALESCE(o.contreremboursement, 0)
                                             + COALESCE(importe_um.contreremboursement, 0),
                       instructions = CASE WHEN importe_um.instructions IS NULL THEN o.instructions
                                           WHEN COALESCE(o.instructions, '') = '' THEN importe_um.instructions
                                           ELSE o.instructions END,
                       message = CASE WHEN importe_um.message IS NULL THEN o.message
                                      WHEN COALESCE(o.message, '') = '' THEN importe_um.message
                                      ELSE o.message END
                 WHERE o.id = idot;
                RETURN;
            END IF;
            journal := concat_ws(E'\n', journal, 'Création d''un nouvel OT');
            INSERT INTO exp.ot(idadresseexpedition, idadressedestination, idconsignation, portdu, contreremboursement,
                               valeurdeclaree, message, instructions)
            VALUES (importe_um.idexpedition, importe_um.iddestination, lot, importe_um.portdu,
                    importe_um.contreremboursement, importe_um.valeurdeclaree, importe_um.message,
                    importe_um.instructions)
            RETURNING id INTO idot;
            INSERT INTO exp.um(idot, poids, marchandise, operateur, codebarres)
            VALUES (idot, importe_um.poids, importe_um.marchandise, importe_um.operateur, importe_um.codebarres);
            RETURN;
        END IF;
        journal := concat_ws(E'\n', journal, 'Le lot de consignation d''id ' || lot || ' a été clôturé entre-temps');
        lot := NULL;
    END LOOP;
    RAISE EXCEPTION 'Le lot de consignation a été clôturé pendant chaque tentative d''insertion';
END;
$$;
