using System.Collections;

namespace VezudEngine
{
    // Walks a transform's direct children by index. The count is read again at every step, so children added or
    // removed during the walk change the steps left.
    public sealed class TransformChildEnumerator : IEnumerator
    {
        private Transform outer;
        private int currentIndex = -1;

        internal TransformChildEnumerator(Transform outer)
        {
            this.outer = outer;
        }

        public object Current
        {
            get { return outer.GetChild(currentIndex); }
        }

        public bool MoveNext()
        {
            int childCount = outer.childCount;
            return ++currentIndex < childCount;
        }

        public void Reset()
        {
            currentIndex = -1;
        }
    }
}
