CREATE OR REPLACE FUNCTION qvGetTuanduiZzCount(nTuandui_Id integer) RETURNS integer AS $$
BEGIN
  RETURN (SELECT count(RoomNum) FROM RuZhuDengJi WHERE Tuandui_id = nTuandui_Id);
END;
$$ LANGUAGE plpgsql
go
