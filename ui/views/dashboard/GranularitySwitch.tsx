import { GRANULARITY_NAMES, type Granularity } from './timeBuckets';

/** "Jour / Semaine / Mois": the steps a range can be drawn in, as a compact list beside the chart's title. */
export function GranularitySwitch({
  offered,
  value,
  onChange,
}: {
  offered: readonly Granularity[];
  value: Granularity;
  onChange: (granularity: Granularity) => void;
}) {
  if (offered.length < 2) return null;
  return (
    <select
      className="granularity-select"
      aria-label="Regrouper par"
      title="Regrouper par"
      value={value}
      onChange={(event) => onChange(event.target.value as Granularity)}
    >
      {offered.map((granularity) => (
        <option key={granularity} value={granularity}>
          {GRANULARITY_NAMES[granularity]}
        </option>
      ))}
    </select>
  );
}
