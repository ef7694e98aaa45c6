-- The functions of the multi-carrier import, created or replaced: charge.sql
-- loads them after 80_multitransporteur.sql, and miseajour.sql replaces them
-- in a database built before their last change.

-- The id of the round's open batch, the oldest when it has several; a batch
-- is opened when the round has none. Two imports that both find none would
-- open one each: the one that opens it holds a lock on the round until its
-- transaction ends, and the other, waiting for that lock, then finds the
-- batch it committed. Where a batch is open, nothing waits. NULL when the
-- database gives no batch back for the insertion.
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
        PERFORM pg_advisory_xact_lock(hashtext('exp.tournee'), consignation_ouverte.idtournee);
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
