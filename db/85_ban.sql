-- Address-line normaliser. A carrier installation may replace it with a
-- real address service; this one is deterministic: accents removed, upper
-- case, blanks collapsed, usual postal abbreviations, at most 38
-- characters. Each call is recorded.

CREATE FUNCTION ban.normalizedline(ligne text) RETURNS text
    LANGUAGE plpgsql VOLATILE
    SET search_path = ban, public, pg_temp
AS $$
DECLARE
    resultat text;
    abreviation record;
BEGIN
    PERFORM public.noteappel('ban.normalizedline', ligne);
    IF ligne IS NULL THEN
        RETURN NULL;
    END IF;
    resultat := upper(public.unaccent(ligne));
    resultat := btrim(regexp_replace(resultat, '\s+', ' ', 'g'));
    FOR abreviation IN
        SELECT * FROM (VALUES ('AVENUE', 'AV'), ('BOULEVARD', 'BD'), ('ROUTE', 'RTE'),
                              ('CHEMIN', 'CHE'), ('IMPASSE', 'IMP'), ('PLACE', 'PL'),
                              ('ALLEE', 'ALL'), ('RESIDENCE', 'RES'), ('SAINTE', 'STE'),
                              ('SAINT', 'ST'), ('BATIMENT', 'BAT'), ('FAUBOURG', 'FG')) AS a(mot, abrege)
    LOOP
        resultat := regexp_replace(resultat, '\m' || abreviation.mot || '\M', abreviation.abrege, 'g');
    END LOOP;
    RETURN left(resultat, 38);
END;
$$;
