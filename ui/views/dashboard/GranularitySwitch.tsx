import { GRANULARITY_NAMES, type Granularity } from './timeBuckets';

/** "Jour / Semaine / Mois": the steps a range can be drawn in, the one shown pressed. */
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
    <div className="segmented" role="group" aria-label="Regrouper par">
      {offered.map((granularity) => (
        <button key={granularity} type="button" aria-pressed={granularity === value} onClick={() => onChange(granularity)}>
          {GRANULARITY_NAMES[granularity]}
        </button>
      ))}
    </div>
  );
}
